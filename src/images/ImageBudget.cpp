#include "images/ImageBudget.h"

#include "images/ImageDecodeError.h"
#include "images/Vips.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <optional>
#include <tiffio.h>

namespace plindo {

namespace {

// How many pixels the TIFF decoder holds at once: one strip, or one row of tiles, of the first
// page (the one that is shown). Nothing when the file cannot be read as a TIFF.
std::optional<qint64> tiffBandPixels(const QString& path) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "rm");
    if (!tiff)
        return std::nullopt;
    uint32_t width = 0, rows = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
        // A row of tiles covers the width rounded up to whole tiles.
        if (tileWidth > 0)
            width = uint32_t(std::min<quint64>(UINT32_MAX, (quint64(width) + tileWidth - 1) /
                                                               tileWidth * tileWidth));
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    TIFFClose(tiff);
    if (width == 0 || rows == 0)
        return std::nullopt;
    return qint64(width) * rows;
}

bool isStreamable(const QString& path, const QByteArray& loader, bool interlaced) {
    if (loader.startsWith("jpegload") || loader.startsWith("pngload"))
        return !interlaced; // progressive JPEG and Adam7 PNG keep the whole picture's data
    if (loader.startsWith("tiffload")) {
        const auto band = tiffBandPixels(path);
        return band && *band <= ImageBudget::bandPixelLimit;
    }
    return false;
}

} // namespace

bool ImageBudget::withinLimit(const Header& header, Decode decode) {
    const qint64 pixels = qint64(header.size.width()) * header.size.height();
    const bool streamed = decode == Decode::downsampled && header.streamable;
    return pixels <= (streamed ? streamedPixelLimit : wholePixelLimit);
}

Result<ImageBudget::Header> ImageBudget::admit(const QString& path, Decode decode) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return Error::of(ImageDecodeError::unreadable);

    Header header;
    // Opening reads the header only; the pixels would be decoded on first use, which never comes.
    VipsRef image(Vips::openHeader(path));
    if (image.image) {
        header.size = QSize(vips_image_get_width(image.image), vips_image_get_height(image.image));
        const char* loader = nullptr;
        if (vips_image_get_string(image.image, "vips-loader", &loader) == 0 && loader)
            header.loader = loader;
        else
            vips_error_clear();
        int value = 0;
        const bool interlaced = vips_image_get_typeof(image.image, "interlaced") &&
                                vips_image_get_int(image.image, "interlaced", &value) == 0 &&
                                value != 0;
        header.orientation = std::clamp(vips_image_get_orientation(image.image), 1, 8);
        header.streamable = isStreamable(path, header.loader, interlaced);
    } else {
        QImageReader reader(path);
        if (!reader.canRead())
            return Error::of(ImageDecodeError::unreadable);
        header.size = reader.size();
    }
    if (header.size.width() <= 0 || header.size.height() <= 0)
        return Error::of(ImageDecodeError::unreadable);
    if (!withinLimit(header, decode))
        return Error::of(ImageDecodeError::tooLarge);
    return header;
}

} // namespace plindo
