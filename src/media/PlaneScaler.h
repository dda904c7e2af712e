#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

namespace plindo {

// Scales one 8-bit plane of a picture (its luma, or one of its chroma planes) to another size with
// a filter, for the cover scaler's fast path. Two thirds in both directions (1080p to 720p, 4K to
// 1440p), the common downscale that no vectorised general scaler handles well, has its own pass:
// each output pixel blends the two nearest source pixels by 3:1 on each axis, which is bilinear
// filtering at that ratio's fixed sample positions. Every other ratio goes to libyuv's box filter.
// Keeps its row buffers from call to call (no allocation per frame). One thread at a time.
class PlaneScaler {
public:
    struct Plane {
        const uint8_t* data = nullptr;
        int stride = 0;
        QSize size;
    };
    struct Target {
        uint8_t* data = nullptr;
        int stride = 0;
        QSize size;
    };

    // False when a size is empty (nothing is written then).
    bool scale(const Plane& source, const Target& target);

    // Whether `source` to `target` takes the two-thirds pass.
    static bool isTwoThirds(QSize source, QSize target);

private:
    void scaleTwoThirds(const Plane& source, const Target& target);

    std::vector<uint8_t> rows_;
};

} // namespace plindo
