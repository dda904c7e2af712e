#pragma once

#include "media/Rational.h"
#include "media/VideoFrame.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace plindo {

// Reads a local movie file's first video track (cover pictures excluded) and decodes it frame by
// frame, in presentation order. Not thread-safe: one reader belongs to one thread at a time.
class MovieReader {
public:
    enum class Failure {
        noVideoTrack,      // the file does not open, or has no video track
        invalidDimensions, // the track states no picture size
        decoder,           // no decoder for the track, or it does not start
    };

    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Opens the file (the file protocol only: a name that reads like a URL is still a local
    // name) and finds the track; the track's facts below are known from here on.
    std::optional<Failure> open(const QString& path);
    // Starts decoding the track found by `open`.
    std::optional<Failure> startDecoding();

    int width() const;
    int height() const;
    // The frame rate the track states (average, else base rate); 0 when it states none.
    double nominalFrameRate() const;
    Rational timeBase() const;
    // The track's first time stamp, in its time base; 0 when unknown.
    int64_t startTime() const;
    // The movie's length (the file's, else the track's) in seconds; 0 when unknown.
    double durationSeconds() const;

    // The next decoded frame, valid until the next call; null once every frame is out. Packets
    // the decoder refuses yield no frame and are passed over.
    VideoFrame* next();

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace plindo
