#include "media/CoverFrameScaler.h"

#include "media/FFmpeg.h"
#include "media/PlaneScaler.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <libyuv/convert_argb.h>

namespace plindo {

namespace {

// Buffers per size: the one on screen, the one waiting for its time, one being painted from, and
// one being written.
constexpr size_t buffersPerSize = 4;

// The part of a picture that the cover rule shows: its corner and size in the picture's pixels.
struct Crop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Crop coverCrop(const AVFrame* frame, const AVPixFmtDescriptor* desc, QSize size) {
    const int w = frame->width;
    const int h = frame->height;
    const AVRational sar = frame->sample_aspect_ratio;
    const double pixelAspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    const double pictureAspect = w * pixelAspect / h;
    const double sizeAspect = double(size.width()) / size.height();
    Crop crop{0, 0, w, h};
    if (pictureAspect > sizeAspect)
        crop.width = std::clamp(int(std::lround(w * sizeAspect / pictureAspect)), 1, w);
    else
        crop.height = std::clamp(int(std::lround(h * pictureAspect / sizeAspect)), 1, h);
    // Corners on whole chroma samples, so that colour and brightness stay aligned.
    const int alignX = 1 << desc->log2_chroma_w;
    const int alignY = 1 << desc->log2_chroma_h;
    crop.x = (w - crop.width) / 2 / alignX * alignX;
    crop.y = (h - crop.height) / 2 / alignY * alignY;
    return crop;
}

// Points `planes` at the crop's corner in each of the frame's planes; false for formats whose
// planes cannot be entered at an offset (then the whole picture is used).
bool cropPlanes(const AVFrame* frame, const AVPixFmtDescriptor* desc, const Crop& crop,
                const uint8_t* planes[4]) {
    for (int i = 0; i < 4; ++i)
        planes[i] = frame->data[i];
    if (desc->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL))
        return false;
    for (int i = 0; i < 4 && frame->data[i]; ++i) {
        if ((desc->flags & AV_PIX_FMT_FLAG_PAL) && i == 1)
            break; // the palette
        const AVComponentDescriptor* component = nullptr;
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i) {
                component = &desc->comp[c];
                break;
            }
        }
        if (!component)
            return false;
        const int shiftX = (i == 1 || i == 2) ? desc->log2_chroma_w : 0;
        const int shiftY = (i == 1 || i == 2) ? desc->log2_chroma_h : 0;
        planes[i] = frame->data[i] + ptrdiff_t(crop.y >> shiftY) * frame->linesize[i] +
                    ptrdiff_t(crop.x >> shiftX) * component->step;
    }
    return true;
}

// Scales a 4:2:0 picture in its own format first and converts the colours at the target size
// after: swscale's planar scaling and its unscaled colour conversion are both vectorised, while
// scaling straight to RGB runs its vertical filter in plain C, at almost twice the cost.
bool is420(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

bool scalesInTwoSteps(AVPixelFormat format) {
    return is420(format);
}

// The colour matrix and range a picture is shown in: what it says, else what its size suggests
// (HD is BT.709, smaller pictures BT.601), and full range for the JPEG formats that say nothing.
struct Colours {
    int colorspace = AVCOL_SPC_BT709; // an AVColorSpace, whose numbers swscale shares
    bool fullRange = false;
};

Colours coloursOf(const AVFrame* frame) {
    Colours colours;
    colours.colorspace = frame->colorspace == AVCOL_SPC_UNSPECIFIED
                             ? (frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M)
                             : int(frame->colorspace);
    colours.fullRange =
        frame->color_range == AVCOL_RANGE_JPEG ||
        (frame->color_range == AVCOL_RANGE_UNSPECIFIED && frame->format == AV_PIX_FMT_YUVJ420P);
    return colours;
}

// libyuv's conversion for those colours; null for matrices it does not have.
const libyuv::YuvConstants* libyuvMatrix(Colours colours) {
    switch (colours.colorspace) {
    case AVCOL_SPC_BT709:
        return colours.fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return colours.fullRange ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    case AVCOL_SPC_BT2020_NCL:
        return colours.fullRange ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    default:
        return nullptr;
    }
}

} // namespace

struct CoverFrameScaler::Target {
    QSize size;
    ScalerHandle scaler;     // picture (cropped) to the image, or to `scaled` in two steps
    ScalerHandle converter;  // `scaled` to the image, in two steps
    FrameHandle scaled;      // the picture at the target size in its own format, in two steps
    PlaneScaler planeScaler; // libyuv's route: each plane to `scaled`
    QSize source;            // the cropped picture size and format the scalers were made for
    int sourceFormat = -1;
    const SwsContext* configured = nullptr;
    int colorspace = -1;
    int fullRange = -1;
    std::vector<QImage> buffers;
    size_t next = 0;

    // `scaled`, made once for `format` at the target size; null when it cannot be.
    AVFrame* scaledFrame(AVPixelFormat format) {
        AVFrame* frame = scaled.get();
        if (frame && frame->format == format)
            return frame;
        scaled.reset(av_frame_alloc());
        frame = scaled.get();
        if (!frame)
            return nullptr;
        frame->format = format;
        frame->width = size.width();
        frame->height = size.height();
        if (av_frame_get_buffer(frame, 0) < 0) {
            scaled.reset();
            return nullptr;
        }
        return frame;
    }

    // A buffer nobody else holds, so that writing to it neither copies it nor shows through.
    QImage& freeBuffer() {
        for (QImage& buffer : buffers) {
            if (buffer.isDetached())
                return buffer;
        }
        if (buffers.size() < buffersPerSize) {
            buffers.emplace_back(size, QImage::Format_RGB32);
            return buffers.back();
        }
        QImage& replaced = buffers[next++ % buffers.size()];
        replaced = QImage(size, QImage::Format_RGB32);
        return replaced;
    }
};

CoverFrameScaler::CoverFrameScaler(Route route) : route_(route) {}
CoverFrameScaler::~CoverFrameScaler() = default;

CoverFrameScaler::Target& CoverFrameScaler::targetFor(QSize size) {
    for (Target& target : targets_) {
        if (target.size == size)
            return target;
    }
    targets_.emplace_back();
    targets_.back().size = size;
    return targets_.back();
}

void CoverFrameScaler::forget(QSize size) {
    std::erase_if(targets_, [&](const Target& target) { return target.size == size; });
}

QImage CoverFrameScaler::scale(const AVFrame* frame, QSize size) {
    if (size.isEmpty())
        return {};
    Target& target = targetFor(size);
    // Written through the pool's own reference: while it is the only one, bits() does not copy.
    QImage& image = target.freeBuffer();
    if (!convert(frame, target, image.bits(), image.bytesPerLine()))
        return {};
    return image;
}

bool CoverFrameScaler::scaleInto(const AVFrame* frame, QImage& image) {
    const bool fits = image.format() == QImage::Format_RGB32 ||
                      image.format() == QImage::Format_ARGB32 ||
                      image.format() == QImage::Format_ARGB32_Premultiplied;
    if (!fits || image.size().isEmpty())
        return false;
    return convert(frame, targetFor(image.size()), image.bits(), image.bytesPerLine());
}

bool CoverFrameScaler::convert(const AVFrame* frame, Target& target, uchar* bits,
                               qsizetype bytesPerLine) {
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    const auto* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!desc)
        return false;
    Crop crop = coverCrop(frame, desc, target.size);
    const uint8_t* planes[4];
    if (!cropPlanes(frame, desc, crop, planes))
        crop = Crop{0, 0, frame->width, frame->height};
    const QSize cropped(crop.width, crop.height);
    if (route_ == Route::fastest &&
        convertWithLibyuv(frame, planes, cropped, target, bits, bytesPerLine))
        return true;
    return convertWithSwscale(frame, planes, cropped, target, bits, bytesPerLine);
}

bool CoverFrameScaler::convertWithLibyuv(const AVFrame* frame, const uint8_t* const planes[4],
                                         QSize crop, Target& target, uchar* bits,
                                         qsizetype bytesPerLine) {
    const auto format = AVPixelFormat(frame->format);
    const libyuv::YuvConstants* matrix = libyuvMatrix(coloursOf(frame));
    if (!is420(format) || !matrix)
        return false;
    const QSize size = target.size;
    const uint8_t* source[3] = {planes[0], planes[1], planes[2]};
    int strides[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
    if (crop != size) {
        AVFrame* scaled = target.scaledFrame(format);
        if (!scaled)
            return false;
        auto chroma = [](QSize luma) {
            return QSize((luma.width() + 1) / 2, (luma.height() + 1) / 2);
        };
        for (int i = 0; i < 3; ++i) {
            const PlaneScaler::Plane from{source[i], strides[i], i == 0 ? crop : chroma(crop)};
            const PlaneScaler::Target to{scaled->data[i], scaled->linesize[i],
                                         i == 0 ? size : chroma(size)};
            if (!target.planeScaler.scale(from, to))
                return false;
            source[i] = scaled->data[i];
            strides[i] = scaled->linesize[i];
        }
    }
    return libyuv::I420ToARGBMatrix(source[0], strides[0], source[1], strides[1], source[2],
                                    strides[2], bits, int(bytesPerLine), matrix, size.width(),
                                    size.height()) == 0;
}

bool CoverFrameScaler::convertWithSwscale(const AVFrame* frame, const uint8_t* const cropped[4],
                                          QSize crop, Target& target, uchar* bits,
                                          qsizetype bytesPerLine) {
    const QSize size = target.size;
    const auto format = AVPixelFormat(frame->format);
    const uint8_t* planes[4] = {cropped[0], cropped[1], cropped[2], cropped[3]};
    if (target.source != crop || target.sourceFormat != format) {
        // New scalers may reuse the old ones' addresses: their colours are set afresh.
        target.source = crop;
        target.sourceFormat = format;
        target.configured = nullptr;
    }
    const bool twoSteps = scalesInTwoSteps(format) && crop != size;
    target.scaler.reset(sws_getCachedContext(
        target.scaler.release(), crop.width(), crop.height(), format, size.width(), size.height(),
        twoSteps ? format : AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!target.scaler)
        return false;
    SwsContext* toImage = target.scaler.get();
    if (twoSteps) {
        AVFrame* scaled = target.scaledFrame(format);
        if (!scaled)
            return false;
        sws_scale(target.scaler.get(), planes, frame->linesize, 0, crop.height(), scaled->data,
                  scaled->linesize);
        target.converter.reset(sws_getCachedContext(
            target.converter.release(), size.width(), size.height(), format, size.width(),
            size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!target.converter)
            return false;
        toImage = target.converter.get();
        for (int i = 0; i < 4; ++i)
            planes[i] = scaled->data[i];
    }
    const Colours colours = coloursOf(frame);
    const int fullRange = colours.fullRange ? 1 : 0;
    if (toImage != target.configured || colours.colorspace != target.colorspace ||
        fullRange != target.fullRange) {
        sws_setColorspaceDetails(toImage, sws_getCoefficients(colours.colorspace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        target.configured = toImage;
        target.colorspace = colours.colorspace;
        target.fullRange = fullRange;
    }
    uint8_t* dst[4] = {bits, nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(bytesPerLine), 0, 0, 0};
    const int* strides = twoSteps ? target.scaled->linesize : frame->linesize;
    const int rows = twoSteps ? size.height() : crop.height();
    return sws_scale(toImage, planes, strides, 0, rows, dst, dstStride) > 0;
}

} // namespace plindo
