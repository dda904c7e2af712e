#pragma once

#include "media/FFmpegHandles.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QSize>

namespace plindo::test {

// A decoded picture with its buffers allocated and unwritten, labelled with the given colours.
// Header-only; it names FFmpeg's types, so only the media module's tests and the test pictures
// include it.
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

} // namespace plindo::test
