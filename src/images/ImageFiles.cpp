#include "images/ImageFiles.h"

#include "images/ImageBudget.h"
#include "images/JpegImageDecoder.h"
#include "images/Vips.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace plindo {

bool ImageFiles::isImage(const QString& path) {
    // A picture the canvas would refuse to show is not one to adopt either.
    return ImageBudget::admit(path, ImageBudget::Decode::downsampled).ok();
}

QByteArray ImageFiles::pngData(const QString& path) {
    // A full-size copy holds every pixel: the header must fit the whole-picture budget before
    // anything is decoded.
    const auto header = ImageBudget::admit(path, ImageBudget::Decode::fullSize);
    if (!header.ok())
        return {};
    QImage image;
    if (header->loader.startsWith("jpegload")) {
        // Our JPEG decoder fails on coded data that ends before the picture does, where Qt's
        // reader pads the rest with grey.
        const int longSide = std::max(header->size.width(), header->size.height());
        if (auto decoded = JpegImageDecoder::decode(path, longSide, header->orientation)) {
            if (!decoded->ok())
                return {};
            image = decoded->value();
        }
    }
    if (image.isNull())
        image = QImageReader(path).read();
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {};
        return png;
    }
    if (header->loader.isEmpty() || !Vips::ready())
        return {};
    // Read line by line into the encoder; a file cut short fails rather than being padded.
    VipsRef decoded(vips_image_new_from_file(Vips::fileName(path).constData(), "access",
                                             VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                             VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (!decoded.image) {
        vips_error_clear();
        return {};
    }
    void* buffer = nullptr;
    size_t length = 0;
    if (vips_pngsave_buffer(decoded.image, &buffer, &length, nullptr) != 0 || !buffer) {
        vips_error_clear();
        g_free(buffer);
        return {};
    }
    QByteArray png(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
    g_free(buffer);
    return png;
}

} // namespace plindo
