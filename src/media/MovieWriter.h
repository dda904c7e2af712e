#pragma once

#include "media/EncodedPacket.h"
#include "media/HevcEncoder.h"

#include <QString>
#include <optional>

struct AVFormatContext;
struct AVStream;

namespace plindo {

// Writes encoded HEVC packets, as they are, into a QuickTime movie with one video track tagged
// 'hvc1' (parameter sets only in the sample description, the form the system player wants).
// Not thread-safe: one writer belongs to one thread at a time.
class MovieWriter {
public:
    // The step that failed and FFmpeg's error code (0 where FFmpeg gave none).
    struct Failure {
        enum Step { create, track, open, header, copy, sample, trailer } step;
        int code;
    };

    MovieWriter() = default;
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Creates the movie at `path` (a local file name) for `encoder`'s stream; the track counts
    // time in `first`'s time base (the encoder's when the packet has none). Closed on failure.
    std::optional<Failure> start(const QString& path, const HevcEncoder& encoder,
                                 const EncodedPacket& first);
    bool started() const { return writer != nullptr; }

    // Writes one packet (its times in its own time base, else the encoder's).
    std::optional<Failure> write(const EncodedPacket& packet);

    // Writes the movie's index and closes the file.
    std::optional<Failure> finish();

    // Drops the movie as it is (the file stays, unfinished).
    void close();

private:
    AVFormatContext* writer = nullptr;
    AVStream* track = nullptr;
    Rational encoderTimeBase;
};

} // namespace plindo
