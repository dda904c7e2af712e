#pragma once

#include "media/EncodedPacket.h"
#include "media/Rational.h"
#include "media/VideoFrame.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;

namespace plindo {

// Encodes frames into HEVC Main 10 (10-bit 4:2:0, BT.709, limited range) with libx265, whatever
// the frames' own format and size. Not thread-safe: one encoder belongs to one thread at a time.
class HevcEncoder {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        double frameRate = 0; // frames are counted at this rate
        int64_t bitRate = 0;  // average, bits per second
        int keyFrameInterval = 0;
        int maxBFrames = 3;
        QByteArray preset;  // x265's
        QByteArray profile; // x265's
        QByteArray x265Params;
    };

    // `send`'s answer when a frame could not be turned into the encoder's format.
    static constexpr int conversionFailed = 1;

    HevcEncoder();
    ~HevcEncoder();
    HevcEncoder(const HevcEncoder&) = delete;
    HevcEncoder& operator=(const HevcEncoder&) = delete;

    // 0, or FFmpeg's error code (AVERROR_ENCODER_NOT_FOUND without libx265).
    int open(const Settings& settings);

    // Sends `frame` as the frame of presentation index `index`; null ends the stream. 0 when
    // taken, `conversionFailed`, or FFmpeg's error code.
    int send(VideoFrame* frame, int64_t index);
    // Hands every packet finished so far to `take`, in decode order.
    void receive(const std::function<void(EncodedPacket&)>& take);

    // The stream's parameter sets are known (they are, once the encoder is open).
    bool hasParameterSets() const;
    Rational frameRate() const;
    Rational timeBase() const;

private:
    friend class MovieWriter;
    const AVCodecContext* context() const;

    struct State;
    std::unique_ptr<State> state;
};

} // namespace plindo
