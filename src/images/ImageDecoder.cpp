#include "images/ImageDecoder.h"

#include "images/HeifImageDecoder.h"
#include "images/ImageBudget.h"
#include "images/ImageDecodeError.h"
#include "images/JpegImageDecoder.h"
#include "images/PngImageDecoder.h"
#include "images/Vips.h"

#include <QColorSpace>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace plindo {

namespace {

// Turns a decoded vips image of any band count and depth into an 8-bit sRGB QImage.
std::optional<QImage> toQImage(VipsImage* decoded) {
    VipsRef image(decoded);
    g_object_ref(decoded);

    VipsImage* out = nullptr;
    if (vips_image_get_interpretation(image.image) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(image.image, &out, VIPS_INTERPRETATION_sRGB, nullptr) == 0)
            image.reset(out);
        else
            vips_error_clear(); // unknown interpretation: keep the bands as they are
    }
    if (vips_image_get_format(image.image) != VIPS_FORMAT_UCHAR) {
        // 16-bit input: scale to 0..255 (casting alone would clip).
        if (vips_image_get_format(image.image) == VIPS_FORMAT_USHORT) {
            if (vips_linear1(image.image, &out, 1.0 / 257.0, 0.0, nullptr) != 0)
                return std::nullopt;
            image.reset(out);
        }
        if (vips_cast_uchar(image.image, &out, nullptr) != 0)
            return std::nullopt;
        image.reset(out);
    }

    // Lay the bands out as QImage's 32-bit formats keep them in memory (blue, green, red, alpha
    // on a little-endian machine), so the decoded buffer becomes the image without a copy.
    const int bands = vips_image_get_bands(image.image);
    const int red = 0;
    const int green = bands >= 3 ? 1 : 0;
    const int blue = bands >= 3 ? 2 : 0;
    const int alpha = bands == 2 ? 1 : bands >= 4 ? 3 : -1;
    VipsRef parts[4];
    VipsImage* order[4] = {};
    int n = 0;
    for (int band : {blue, green, red, alpha}) {
        if (band < 0)
            continue;
        VipsImage* extracted = nullptr;
        if (vips_extract_band(image.image, &extracted, band, nullptr) != 0)
            return std::nullopt;
        parts[n].reset(extracted);
        order[n++] = extracted;
    }
    if (vips_bandjoin(order, &out, n, nullptr) != 0)
        return std::nullopt;
    image.reset(out);
    if (alpha < 0) {
        if (vips_bandjoin_const1(image.image, &out, 255.0, nullptr) != 0)
            return std::nullopt;
        image.reset(out);
    }

    const int width = vips_image_get_width(image.image);
    const int height = vips_image_get_height(image.image);
    size_t length = 0;
    void* pixels = vips_image_write_to_memory(image.image, &length);
    if (!pixels)
        return std::nullopt;
    QImage result(static_cast<uchar*>(pixels), width, height, qsizetype(width) * 4,
                  alpha < 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32, g_free, pixels);
    if (result.isNull()) {
        g_free(pixels);
        return std::nullopt;
    }
    result.setColorSpace(QColorSpace::SRgb);
    return result;
}

// The full-size fallback, through Qt's readers: for formats libvips does not know, and for files
// it opens but cannot shrink. Qt decodes most formats whole, so the whole-picture limit applies.
Result<QImage> loadWithQt(const QString& path, int maxPixelSize) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() &&
        !ImageBudget::withinLimit({size, {}, 1, false}, ImageBudget::Decode::fullSize))
        return Error::of(ImageDecodeError::tooLarge);
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize)
        reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return Error::of(ImageDecodeError::unreadable);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// libvips' thumbnailer: shrink-on-load to the bounding square, never enlarging, upright, reading
// line by line where the format allows; a truncated file is an error rather than a picture padded
// with grey. Nothing when it cannot make the thumbnail.
std::optional<QImage> vipsThumbnail(const QString& path, int maxPixelSize) {
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail(Vips::fileName(path).constData(), &thumbnail, maxPixelSize, "height",
                       maxPixelSize, "size", VIPS_SIZE_DOWN, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                       nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsRef owned(thumbnail);
    auto image = toQImage(thumbnail);
    if (!image)
        vips_error_clear();
    return image;
}

} // namespace

Result<QImage> ImageDecoder::decode(const QString& path, int maxPixelSize) {
    maxPixelSize = std::max(1, maxPixelSize);
    // The header alone decides whether the decode may go ahead, before any pixel is decoded.
    const auto header = ImageBudget::admit(path, ImageBudget::Decode::downsampled);
    if (!header.ok())
        return header.error();
    if (header->loader.isEmpty())
        return loadWithQt(path, maxPixelSize);

    // Our own decoders answer for the files they read, damaged ones included; the rest go to
    // libvips, and what it cannot shrink to Qt's readers at full size.
    std::optional<Result<QImage>> decoded;
    if (header->loader.startsWith("jpegload"))
        decoded = JpegImageDecoder::decode(path, maxPixelSize, header->orientation);
    else if (header->loader.startsWith("pngload"))
        decoded = PngImageDecoder::decode(path, maxPixelSize);
    else if (header->loader.startsWith("heifload"))
        decoded = HeifImageDecoder::decode(path, maxPixelSize);
    if (decoded)
        return std::move(*decoded);
    if (auto image = vipsThumbnail(path, maxPixelSize))
        return std::move(*image);
    // A picture admitted only because it streams, and that failed to stream, is damaged: it is
    // not worth a whole decode it could not afford anyway.
    if (!ImageBudget::withinLimit(*header, ImageBudget::Decode::fullSize))
        return Error::of(ImageDecodeError::unreadable);
    return loadWithQt(path, maxPixelSize);
}

Result<QImage> ImageDecoder::decodeToCover(const QString& path, QSize size) {
    const auto header = ImageBudget::admit(path, ImageBudget::Decode::downsampled);
    if (!header.ok())
        return header.error();
    // Orientations 5 to 8 turn the picture a quarter.
    const QSize picture = header->orientation >= 5 ? header->size.transposed() : header->size;
    if (picture.isEmpty() || size.isEmpty())
        return decode(path, std::max(size.width(), size.height()));
    const double scale =
        std::max(double(size.width()) / picture.width(), double(size.height()) / picture.height());
    const int longSide = std::max(picture.width(), picture.height());
    return decode(path, int(std::ceil(longSide * std::min(scale, 1.0))));
}

} // namespace plindo
