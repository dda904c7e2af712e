#pragma once

#include "media/FFmpegHandles.h"

#include <QColor>
#include <QSize>
#include <array>
#include <cstdlib>

namespace plindo::test {

// A decoded picture with its buffers allocated and unwritten, labelled with the given colours.
// Header-only, for tests that link the media module.
inline FrameHandle blankPicture(QSize size, AVPixelFormat format, AVColorSpace colorspace,
                                AVColorRange range, AVRational sar = {1, 1}) {
    FrameHandle frame(av_frame_alloc());
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    frame->sample_aspect_ratio = sar;
    frame->colorspace = colorspace;
    frame->color_range = range;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    return frame;
}

// Writes every sample of a 4:2:0 `frame`: `sample(plane, x, y, width, height)` gives the value at
// (x, y) of a plane of that size (the chroma planes are half the picture's size, rounded up).
template <typename Sample> void fillPlanes(AVFrame* frame, Sample sample) {
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int w = (frame->width + shift) >> shift;
        const int h = (frame->height + shift) >> shift;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
            for (int x = 0; x < w; ++x)
                row[x] = uint8_t(sample(plane, x, y, w, h));
        }
    }
}

// A decoded 4:2:0 picture as a video decoder hands it out: `left` left of column `split` (even;
// the middle when negative), `right` from there on, in limited-range BT.601, with pixel aspect
// `sar`.
inline FrameHandle twoColourPicture(QSize size, QColor left, QColor right, AVRational sar = {1, 1},
                                    int split = -1) {
    FrameHandle frame =
        blankPicture(size, AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, sar);
    if (!frame)
        return {};
    if (split < 0)
        split = size.width() / 2;
    auto yuv = [](QColor c) {
        const double r = c.red(), g = c.green(), b = c.blue();
        return std::array<uint8_t, 3>{uint8_t(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
                                      uint8_t(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
                                      uint8_t(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
    };
    const auto l = yuv(left), r = yuv(right);
    fillPlanes(frame.get(), [&](int plane, int x, int, int, int) {
        return ((plane == 0 ? x : 2 * x) < split ? l : r)[plane];
    });
    return frame;
}

// Whether `color` is within `tolerance` levels of `expected` on every channel (colour conversion
// from limited-range pictures rounds).
inline bool closeTo(QColor color, QColor expected, int tolerance = 8) {
    return std::abs(color.red() - expected.red()) <= tolerance &&
           std::abs(color.green() - expected.green()) <= tolerance &&
           std::abs(color.blue() - expected.blue()) <= tolerance;
}

} // namespace plindo::test
