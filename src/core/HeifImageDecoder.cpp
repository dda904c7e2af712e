/*
 * Decodes the primary picture of a HEIF file into a downsampled sRGB QImage. `decode` reads the
 * file and takes the primary picture from HeifContainer. `decodePicture` then HEVC-decodes either
 * its single tile or every grid tile, pasting the tiles plane by plane into one mosaic frame.
 * swscale converts that frame to BGRA at the requested size with the colour matrix from
 * `matrixFor`, and `transformed` applies the container's rotations and mirrors in order. An empty
 * optional covers an unopenable or oversized file, no usable picture, or a grid that does not fit
 * together. An error Result marks damaged coded data or an incomplete conversion.
 */
#include "core/HeifImageDecoder.h"

#include "core/HeifContainer.h"
#include "core/HevcPictureDecoder.h"
#include "core/ImageDecodeError.h"

#include <QColorSpace>
#include <QFile>
#include <QTransform>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plindo {

namespace {

struct ScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// swscale's coefficient table for an ISO/IEC 23091-2 matrix; BT.601 for the rest, as libheif
// assumes when a file says nothing.
int swsCoefficients(int matrix) {
    switch (matrix) {
    case 1:
        return SWS_CS_ITU709;
    case 4:
        return SWS_CS_FCC;
    case 7:
        return SWS_CS_SMPTE240M;
    case 9:
    case 10:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_ITU601;
    }
}

// The file's statement wins; then the coded stream's own; then BT.601 with full-range
// samples, what HEIF writers use when they state nothing.
HeifContainer::ColourMatrix matrixFor(const HeifContainer::Picture& picture, const AVFrame& frame) {
    if (picture.matrix)
        return *picture.matrix;
    HeifContainer::ColourMatrix m{6, true};
    // FFmpeg's colour-space enum uses the same numbering as the container's matrix codes, so its
    // value is taken as the number directly.
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED && frame.colorspace != AVCOL_SPC_RESERVED)
        m.coefficients = int(frame.colorspace);
    if (frame.color_range != AVCOL_RANGE_UNSPECIFIED)
        m.fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    return m;
}

QImage transformed(QImage image, const QList<HeifContainer::Transform>& transforms) {
    for (const HeifContainer::Transform& t : transforms) {
        // A positive QTransform angle turns clockwise on screen, so each unit of the value turns
        // the image a quarter turn anticlockwise.
        if (t.kind == HeifContainer::Transform::rotate && t.value != 0)
            image = image.transformed(QTransform().rotate(-90.0 * t.value));
        else if (t.kind == HeifContainer::Transform::mirror)
            image = image.mirrored(t.value == 1, t.value == 0);
    }
    return image;
}

// The decoder reports full-range pictures in the old "J" formats, which swscale takes only
// with a warning; the range goes to swscale separately.
AVPixelFormat withoutJpegRange(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

// A decoded frame may be larger than the picture; `width` and `height` say how much of it swscale
// converts.
struct Decoded {
    HevcPictureDecoder::Frame frame;
    int width = 0; // the part of `frame` that is the picture, from its top left
    int height = 0;
};

// The decoded picture: a single tile as it is, a grid's tiles pasted into one frame. Nothing
// for a grid whose tiles do not fit together; an error for damaged data.
std::optional<Result<Decoded>> decodePicture(HeifContainer::Picture& picture) {
    const auto damaged = [] { return Result<Decoded>(Error::of(ImageDecodeError::unreadable)); };
    if (picture.tiles.size() == 1) {
        HevcPictureDecoder::Frame frame = HevcPictureDecoder::decode(
            picture.tiles[0].configuration, std::exchange(picture.tiles[0].data, {}), true);
        if (!frame || frame->width <= 0 || frame->height <= 0)
            return damaged();
        // The stated size crops but never enlarges. A 4032x3024 picture in a 4096x3072 frame
        // converts 4032x3024, and a stated size of 0 takes the whole frame.
        const int width = picture.width > 0 ? std::min(picture.width, frame->width) : frame->width;
        const int height =
            picture.height > 0 ? std::min(picture.height, frame->height) : frame->height;
        return Result<Decoded>(Decoded{std::move(frame), width, height});
    }

    Decoded mosaic;
    mosaic.width = picture.width;
    mosaic.height = picture.height;
    const AVPixFmtDescriptor* desc = nullptr;
    int tileWidth = 0, tileHeight = 0;
    for (int row = 0; row < picture.rows; ++row) {
        for (int column = 0; column < picture.columns; ++column) {
            HeifContainer::Tile& coded = picture.tiles[row * picture.columns + column];
            const HevcPictureDecoder::Frame tile = HevcPictureDecoder::decode(
                coded.configuration, std::exchange(coded.data, {}), true);
            if (!tile || tile->width <= 0 || tile->height <= 0)
                return damaged();
            if (!mosaic.frame) {
                // The first tile sets the layout every other must share.
                tileWidth = tile->width;
                tileHeight = tile->height;
                desc = av_pix_fmt_desc_get(AVPixelFormat(tile->format));
                // Only planar, little-endian, non-palette, non-bitstream formats can be copied row
                // by row per plane. The tile sizes must divide into whole chroma samples, and the
                // grid must cover the stated size: 512x512 tiles in an 8x6 grid cover at most
                // 4096x3072.
                if (!desc ||
                    (desc->flags &
                     (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
                    !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
                    tileWidth % (1 << desc->log2_chroma_w) != 0 ||
                    tileHeight % (1 << desc->log2_chroma_h) != 0 ||
                    qint64(tileWidth) * picture.columns < picture.width ||
                    qint64(tileHeight) * picture.rows < picture.height)
                    return std::nullopt;
                mosaic.frame.reset(av_frame_alloc());
                if (!mosaic.frame)
                    return std::nullopt;
                mosaic.frame->format = tile->format;
                mosaic.frame->colorspace = tile->colorspace;
                mosaic.frame->color_range = tile->color_range;
                mosaic.frame->width = picture.width;
                mosaic.frame->height = picture.height;
                if (av_frame_get_buffer(mosaic.frame.get(), 0) < 0)
                    return std::nullopt;
            } else if (tile->width != tileWidth || tile->height != tileHeight ||
                       tile->format != mosaic.frame->format) {
                return std::nullopt;
            }
            const int x = column * tileWidth, y = row * tileHeight;
            // Samples deeper than 8 bits take two bytes, which scales the offsets and row lengths
            // below.
            const int bytesPerSample = desc->comp[0].depth > 8 ? 2 : 1;
            for (int plane = 0; plane < 4 && tile->data[plane]; ++plane) {
                const bool chroma = plane == 1 || plane == 2;
                // Planes 1 and 2 are subsampled chroma; planes 0 and 3 are full size.
                const int shiftX = chroma ? desc->log2_chroma_w : 0;
                const int shiftY = chroma ? desc->log2_chroma_h : 0;
                const int left = x >> shiftX, top = y >> shiftY;
                // Edge tiles are clipped to the mosaic. With 512-wide tiles and a 1000-wide
                // picture, the second column copies min(512, 1000-512) = 488 luma samples, and in
                // 4:2:0 chroma min(256, 500-256) = 244.
                const int width =
                    std::min(tileWidth >> shiftX, AV_CEIL_RSHIFT(picture.width, shiftX) - left);
                const int height =
                    std::min(tileHeight >> shiftY, AV_CEIL_RSHIFT(picture.height, shiftY) - top);
                for (int line = 0; line < height; ++line)
                    std::memcpy(mosaic.frame->data[plane] +
                                    qsizetype(top + line) * mosaic.frame->linesize[plane] +
                                    qsizetype(left) * bytesPerSample,
                                tile->data[plane] + qsizetype(line) * tile->linesize[plane],
                                size_t(std::max(0, width)) * bytesPerSample);
            }
        }
    }
    return Result<Decoded>(std::move(mosaic));
}

} // namespace

std::optional<Result<QImage>> HeifImageDecoder::decode(const QString& path, int maxPixelSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return std::nullopt;
    // The whole file, capped by `maxFileSize` above, is read into memory and parsed from those
    // bytes.
    std::optional<HeifContainer::Picture> picture = HeifContainer::primaryPicture(file.readAll());
    file.close();
    if (!picture)
        return std::nullopt;

    auto decoded = decodePicture(*picture);
    if (!decoded)
        return std::nullopt;
    if (!decoded->ok())
        return Result<QImage>(decoded->error());
    const AVFrame* frame = (*decoded)->frame.get();
    const int width = (*decoded)->width;
    const int height = (*decoded)->height;
    // This only ever shrinks the picture. A 4032x3024 picture with a limit of 1800 gets a scale of
    // about 0.4464, giving 1800x1350. A limit of 0 or below acts as 1.
    const double scale = std::min(1.0, double(std::max(1, maxPixelSize)) / std::max(width, height));
    const int targetWidth = std::max(1, int(std::lround(width * scale)));
    const int targetHeight = std::max(1, int(std::lround(height * scale)));

    // On little-endian hosts, BGRA bytes are the layout of QImage::Format_RGB32 set below.
    const std::unique_ptr<SwsContext, ScalerDeleter> scaler(sws_getContext(
        width, height, withoutJpegRange(AVPixelFormat(frame->format)), targetWidth, targetHeight,
        AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
        nullptr));
    if (!scaler)
        return std::nullopt;
    const HeifContainer::ColourMatrix matrix = matrixFor(*picture, *frame);
    // The source uses the chosen matrix and its range, and the destination is full-range RGB. In
    // 16.16 fixed point, brightness 0 with contrast and saturation of 1 << 16 (1.0) leaves colours
    // unchanged.
    sws_setColorspaceDetails(
        scaler.get(), sws_getCoefficients(swsCoefficients(matrix.coefficients)),
        matrix.fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    // swscale's vector code may write a little past a row's last pixel: give every row room.
    const qsizetype stride = (qsizetype(targetWidth) * 4 + 63) & ~qsizetype(63);
    // The extra 64 bytes give the last row the same slack. A 1800-wide target stores 7200 bytes of
    // pixels in 7232-byte rows.
    auto* pixels = static_cast<uchar*>(av_malloc(size_t(stride) * targetHeight + 64));
    if (!pixels)
        return std::nullopt;
    // The image wraps the buffer without copying, and Qt calls av_free on it when the last copy of
    // the image goes.
    QImage image(pixels, targetWidth, targetHeight, stride, QImage::Format_RGB32, av_free, pixels);
    uint8_t* targets[4] = {pixels};
    const int targetStrides[4] = {int(stride)};
    // A partial conversion would leave rows unfilled, so it counts as unreadable.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, targets, targetStrides) !=
        targetHeight)
        return Result<QImage>(Error::of(ImageDecodeError::unreadable));
    image = transformed(std::move(image), picture->transforms);
    image.setColorSpace(QColorSpace::SRgb);
    return Result<QImage>(image);
}

} // namespace plindo
