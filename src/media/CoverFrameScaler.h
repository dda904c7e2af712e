#pragma once

#include "media/FFmpegHandles.h"

#include <QImage>
#include <QSize>
#include <vector>

namespace plindo {

// Turns decoded pictures into RGB32 images of a given pixel size by the cover rule: the centred
// part of the picture that has the size's aspect (the picture's pixel aspect counted) is scaled to
// fill it, cropping one axis evenly on both sides, and converted straight into the image, so
// nothing scales or copies the picture again. A 4:2:0 picture in a colour matrix libyuv knows (what
// decoders give for almost every movie) is scaled plane by plane at its own format and converted
// to RGB at the target size with libyuv's vectorised code, several times cheaper than swscale;
// every other picture goes through swscale. Each size keeps its scalers, plane buffers and a few
// image buffers, reused once nobody holds them (a fresh 8 MB buffer per 1080p frame would cost page
// faults on every frame). One thread at a time.
class CoverFrameScaler {
public:
    enum class Route {
        fastest,     // libyuv for the pictures it takes, swscale for the rest
        swscaleOnly, // swscale for every picture (the reference the fast route is checked against)
    };

    explicit CoverFrameScaler(Route route = Route::fastest);
    ~CoverFrameScaler();
    CoverFrameScaler(const CoverFrameScaler&) = delete;
    CoverFrameScaler& operator=(const CoverFrameScaler&) = delete;

    // `frame` at `size`; null when the size is empty or the picture cannot be converted.
    QImage scale(const AVFrame* frame, QSize size);
    // Writes `frame` at `image`'s size straight into it (a window's own buffer, 32 bits a pixel,
    // left opaque); false when it cannot.
    bool scaleInto(const AVFrame* frame, QImage& image);
    // Drops the scaler and buffers kept for `size` (no window shows that size any more).
    void forget(QSize size);

private:
    struct Target;
    Target& targetFor(QSize size);
    bool convert(const AVFrame* frame, Target& target, uchar* bits, qsizetype bytesPerLine);
    // `planes` start at the crop's corner, `crop` is its size; false when the route cannot take
    // the picture.
    bool convertWithLibyuv(const AVFrame* frame, const uint8_t* const planes[4], QSize crop,
                           Target& target, uchar* bits, qsizetype bytesPerLine);
    bool convertWithSwscale(const AVFrame* frame, const uint8_t* const planes[4], QSize crop,
                            Target& target, uchar* bits, qsizetype bytesPerLine);

    const Route route_;
    std::vector<Target> targets_;
};

} // namespace plindo
