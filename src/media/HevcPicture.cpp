/*
 * Decodes HEVC still pictures, single or tiled, into one FFmpeg frame, and converts that frame to
 * a QImage with swscale. decode runs each tile through HevcPictureDecoder. It keeps a single
 * tile's frame as is, or copies the tiles plane by plane into a mosaic frame sized to the layout.
 * toImage builds one scaler from the frame's YUV layout straight to BGRA at the requested size and
 * applies the chosen matrix and range. When an alpha picture is given, toImage resamples its first
 * plane separately and writes it into each pixel's fourth byte.
 */
#include "media/HevcPicture.h"

#include "media/FFmpeg.h"
#include "media/HevcPictureDecoder.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <utility>

namespace plindo {

struct HevcPicture::Planes {
    FrameHandle frame;
};

namespace {

// swscale's coefficient table for an ISO/IEC 23091-2 matrix; BT.601 for the rest, as libheif
// assumes when a file says nothing.
int swsCoefficients(int matrix) {
    // Values 9 and 10 share swscale's BT.2020 table; any value without its own case, unspecified
    // ones included, takes BT.601.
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

// The decoder reports full-range pictures in the old "J" formats, which swscale takes only
// with a warning; the range goes to swscale separately.
AVPixelFormat withoutJpegRange(AVPixelFormat format) {
    // Only the four J formats that have a plain counterpart are mapped, and every other format
    // passes unchanged. toImage hands the range to sws_setColorspaceDetails instead.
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

// The grey format that reads a frame's first plane alone: transparency is its luma.
std::optional<AVPixelFormat> firstPlaneAsGrey(const AVFrame& frame) {
    // Big-endian, paletted, bit-packed and RGB layouts are refused, because their first plane is
    // not a little-endian sample plane that a grey format could read.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL |
                                 AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_RGB)))
        return std::nullopt;
    // The depth picks the grey format of the same bit width; e.g. a 10-bit 4:2:0 alpha picture has
    // its first plane read as GRAY10LE. Depths other than 8, 10 and 12 give nothing.
    switch (desc->comp[0].depth) {
    case 8:
        return AV_PIX_FMT_GRAY8;
    case 10:
        return AV_PIX_FMT_GRAY10LE;
    case 12:
        return AV_PIX_FMT_GRAY12LE;
    default:
        return std::nullopt;
    }
}

// Rows with room to spare: swscale's vector code may write a little past a row's last pixel.
qsizetype paddedStride(int bytesPerRow) {
    // Rounds up to a multiple of 64 bytes; e.g. 1001 becomes 1024, while 1024 stays 1024.
    return (qsizetype(bytesPerRow) + 63) & ~qsizetype(63);
}

// The transparency of `alpha`'s picture resampled to `size`, one byte a pixel; empty when it
// cannot be resampled.
QByteArray resampledAlpha(const AVFrame& alpha, int width, int height, QSize size,
                          qsizetype* stride) {
    const std::optional<AVPixelFormat> grey = firstPlaneAsGrey(alpha);
    if (!grey)
        return {};
    // The scaler reads the alpha picture's visible width and height from its top left and scales
    // them straight to the target size in one pass.
    const ScalerHandle scaler(sws_getContext(width, height, *grey, size.width(), size.height(),
                                             AV_PIX_FMT_GRAY8, SWS_LANCZOS | SWS_ACCURATE_RND,
                                             nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    *stride = paddedStride(size.width());
    // The 64 bytes past the last padded row cover the final row's overrun as well.
    QByteArray bytes(*stride * size.height() + 64, Qt::Uninitialized);
    // GRAY8 has one plane, so only the first entry of each four-plane array is set and the rest
    // stay zero.
    uint8_t* targets[4] = {reinterpret_cast<uint8_t*>(bytes.data())};
    const int targetStrides[4] = {int(*stride)};
    const uint8_t* const sources[4] = {alpha.data[0]};
    const int sourceStrides[4] = {alpha.linesize[0]};
    // sws_scale returns the number of output rows it wrote; anything short of the full target
    // height counts as failure.
    if (sws_scale(scaler.get(), sources, sourceStrides, 0, height, targets, targetStrides) !=
        size.height())
        return {};
    return bytes;
}

} // namespace

HevcPicture::HevcPicture(Status status, std::unique_ptr<Planes> planes, int width, int height)
    : status_(status), planes_(std::move(planes)), width_(width), height_(height) {}
HevcPicture::HevcPicture(HevcPicture&&) noexcept = default;
HevcPicture& HevcPicture::operator=(HevcPicture&&) noexcept = default;
HevcPicture::~HevcPicture() = default;

// Decodes strictly and drops the frame at once. decode takes its data by value, so the tile keeps
// its bytes.
bool HevcPicture::decodes(const HevcTile& tile) {
    return HevcPictureDecoder::decode(tile.configuration, tile.data, true) != nullptr;
}

HevcPicture HevcPicture::decode(QList<HevcTile>& tiles, const Layout& layout) {
    const auto failed = [](Status status) { return HevcPicture(status, nullptr, 0, 0); };
    // The tile count must equal rows × columns exactly, e.g. 6 tiles for a 2×3 layout; an empty
    // list is refused as well.
    if (tiles.isEmpty() || tiles.size() != qsizetype(layout.rows) * layout.columns)
        return failed(Status::unsupported);
    // A single tile is used as decoded, without a copy. Its visible size is the layout's size
    // clamped to the decoded one, and a side the layout leaves at 0 takes the frame's own. E.g. a
    // 4000×0 layout on a 4032×3024 frame gives 4000×3024.
    if (tiles.size() == 1) {
        // The coded bytes leave the tile here, so the decoder can drop them as soon as its packet
        // holds a copy.
        FrameHandle frame = HevcPictureDecoder::decode(tiles[0].configuration,
                                                       std::exchange(tiles[0].data, {}), true);
        if (!frame || frame->width <= 0 || frame->height <= 0)
            return failed(Status::damaged);
        const int width = layout.width > 0 ? std::min(layout.width, frame->width) : frame->width;
        const int height =
            layout.height > 0 ? std::min(layout.height, frame->height) : frame->height;
        return HevcPicture(Status::decoded, std::make_unique<Planes>(Planes{std::move(frame)}),
                           width, height);
    }

    // In a grid, the mosaic is allocated on the first tile, desc describes that tile's pixel
    // format, and every later tile must match it.
    FrameHandle mosaic;
    const AVPixFmtDescriptor* desc = nullptr;
    int tileWidth = 0, tileHeight = 0;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            HevcTile& coded = tiles[row * layout.columns + column];
            const FrameHandle tile = HevcPictureDecoder::decode(
                coded.configuration, std::exchange(coded.data, {}), true);
            if (!tile || tile->width <= 0 || tile->height <= 0)
                return failed(Status::damaged);
            if (!mosaic) {
                // The first tile sets the layout every other must share.
                tileWidth = tile->width;
                tileHeight = tile->height;
                desc = av_pix_fmt_desc_get(AVPixelFormat(tile->format));
                // The paste copies planar samples row by row, so big-endian, paletted, bit-packed
                // and non-planar formats are refused. Tile sizes must divide by the chroma
                // subsampling, e.g. 4:2:0 needs an even width and height. Together the tiles must
                // cover the layout's size.
                if (!desc ||
                    (desc->flags &
                     (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
                    !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
                    tileWidth % (1 << desc->log2_chroma_w) != 0 ||
                    tileHeight % (1 << desc->log2_chroma_h) != 0 ||
                    qint64(tileWidth) * layout.columns < layout.width ||
                    qint64(tileHeight) * layout.rows < layout.height)
                    return failed(Status::unsupported);
                mosaic.reset(av_frame_alloc());
                if (!mosaic)
                    return failed(Status::unsupported);
                mosaic->format = tile->format;
                // The first tile's matrix and range are copied onto the mosaic, which is where
                // codedMatrix reads them.
                mosaic->colorspace = tile->colorspace;
                mosaic->color_range = tile->color_range;
                mosaic->width = layout.width;
                mosaic->height = layout.height;
                // av_frame_get_buffer refuses a zero width or height, so a grid whose layout
                // leaves its size at 0 ends here as unsupported.
                if (av_frame_get_buffer(mosaic.get(), 0) < 0)
                    return failed(Status::unsupported);
            } else if (tile->width != tileWidth || tile->height != tileHeight ||
                       tile->format != mosaic->format) {
                // A tile of another size or format cannot be pasted into the same buffer.
                return failed(Status::unsupported);
            }
            // This is the tile's top-left corner in luma samples; e.g. column 2 of 512-wide tiles
            // starts at x = 1024.
            const int x = column * tileWidth, y = row * tileHeight;
            // Samples deeper than 8 bits take two bytes, the way the little-endian planar formats
            // allowed above store them.
            const int bytesPerSample = desc->comp[0].depth > 8 ? 2 : 1;
            for (int plane = 0; plane < 4 && tile->data[plane]; ++plane) {
                // Planes 1 and 2 are chroma and shrink by the subsampling shifts, while plane 0
                // and a fourth plane keep full resolution.
                const bool chroma = plane == 1 || plane == 2;
                const int shiftX = chroma ? desc->log2_chroma_w : 0;
                const int shiftY = chroma ? desc->log2_chroma_h : 0;
                const int left = x >> shiftX, top = y >> shiftY;
                // Edge tiles are clipped to the layout. E.g. a 1000-wide layout with 512-wide
                // tiles copies min(512, 1000 − 512) = 488 luma samples in column 1. Under 4:2:0
                // the chroma copy is min(256, ceil(1000/2) − 256) = 244 samples.
                const int width =
                    std::min(tileWidth >> shiftX, AV_CEIL_RSHIFT(layout.width, shiftX) - left);
                const int height =
                    std::min(tileHeight >> shiftY, AV_CEIL_RSHIFT(layout.height, shiftY) - top);
                // A tile lying wholly past the crop gives a width or height of zero or less;
                // max(0, width) and the loop bound then copy nothing.
                for (int line = 0; line < height; ++line)
                    std::memcpy(mosaic->data[plane] +
                                    qsizetype(top + line) * mosaic->linesize[plane] +
                                    qsizetype(left) * bytesPerSample,
                                tile->data[plane] + qsizetype(line) * tile->linesize[plane],
                                size_t(std::max(0, width)) * bytesPerSample);
            }
        }
    }
    return HevcPicture(Status::decoded, std::make_unique<Planes>(Planes{std::move(mosaic)}),
                       layout.width, layout.height);
}

HevcPicture::CodedMatrix HevcPicture::codedMatrix() const {
    CodedMatrix matrix;
    // Without planes both parts stay empty.
    if (!planes_)
        return matrix;
    const AVFrame& frame = *planes_->frame;
    // Unspecified and reserved colorspaces leave the coefficients empty. Any other value is used
    // as its ISO/IEC 23091-2 number, since FFmpeg's AVColorSpace follows that numbering.
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED && frame.colorspace != AVCOL_SPC_RESERVED)
        matrix.coefficients = int(frame.colorspace);
    // An unspecified range leaves fullRange empty; the JPEG range means full, and any other range
    // means limited.
    if (frame.color_range != AVCOL_RANGE_UNSPECIFIED)
        matrix.fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    return matrix;
}

std::optional<QImage> HevcPicture::toImage(QSize size, int coefficients, bool fullRange,
                                           const HevcPicture* alpha) const {
    // An alpha picture without planes makes the whole conversion give nothing.
    if (!planes_ || size.isEmpty() || (alpha && !alpha->planes_))
        return std::nullopt;
    const AVFrame& frame = *planes_->frame;
    // The scaler reads only the visible width × height from the frame's top left, which crops the
    // frame to the picture. SWS_FULL_CHR_H_INT interpolates chroma to full horizontal resolution
    // before the RGB conversion.
    const ScalerHandle scaler(sws_getContext(
        width_, height_, withoutJpegRange(AVPixelFormat(frame.format)), size.width(), size.height(),
        AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
        nullptr));
    if (!scaler)
        return std::nullopt;
    // The source table comes from the chosen matrix and range, and the destination is the default
    // table in full range. Brightness is 0, and contrast and saturation are 1.0 in 16.16 fixed
    // point.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(swsCoefficients(coefficients)),
                             fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);

    qsizetype alphaStride = 0;
    QByteArray transparency;
    if (alpha) {
        transparency = resampledAlpha(*alpha->planes_->frame, alpha->width_, alpha->height_, size,
                                      &alphaStride);
        if (transparency.isEmpty())
            return std::nullopt;
    }

    // Rows get the same 64-byte padding and 64-byte tail as the alpha buffer; e.g. width 1000
    // needs 4000 bytes a row, padded to 4032.
    const qsizetype stride = paddedStride(size.width() * 4);
    auto* pixels = static_cast<uchar*>(av_malloc(size_t(stride) * size.height() + 64));
    if (!pixels)
        return std::nullopt;
    // The QImage owns the buffer: av_free is its cleanup function, called once no QImage shares
    // the pixels any longer.
    QImage image(pixels, size.width(), size.height(), stride,
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, av_free, pixels);
    uint8_t* targets[4] = {pixels};
    const int targetStrides[4] = {int(stride)};
    // A short resample gives a null QImage rather than nullopt, so callers can tell a failed
    // resample from a layout with no resampler.
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, height_, targets, targetStrides) !=
        size.height())
        return QImage();
    // BGRA in memory is ARGB32 in a native word: the fourth byte of each pixel is its alpha.
    for (int y = 0; alpha && y < size.height(); ++y) {
        // Each row's alpha bytes, which the BGRA output filled, are overwritten from the resampled
        // transparency, read with its own stride.
        uchar* row = pixels + y * stride;
        const auto* opacity =
            reinterpret_cast<const uchar*>(transparency.constData()) + y * alphaStride;
        for (int x = 0; x < size.width(); ++x)
            row[4 * x + 3] = opacity[x];
    }
    // The pixels are tagged sRGB whatever primaries or transfer the source states.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace plindo
