#include "images/JpegImageDecoder.h"

#include "images/ImageDecodeError.h"

#include <QColorSpace>
#include <QFile>
#include <QTransform>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace plindo {

namespace {

// libjpeg reports errors by calling `error_exit`, which must not return: it jumps back to the
// last `setjmp` in the functions below. Only C structures live in the frames it crosses.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void failed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

// Coded data that ends before the picture does (the file cut short, or an end marker where
// pixels should be, as in a file whose header claims more than it holds) is a failure, not a
// picture padded with grey; other warnings (stray bytes between markers, common in real photos)
// are not.
void message(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level == -1 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        failed(info);
}

void silent(j_common_ptr) {}

struct Decompression {
    jpeg_decompress_struct info{};
    Failure failure{};
    std::FILE* file = nullptr;
    bool created = false;

    Decompression() = default;
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
    ~Decompression() {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

bool readHeader(Decompression& d) {
    d.info.err = jpeg_std_error(&d.failure.manager);
    d.failure.manager.error_exit = failed;
    d.failure.manager.emit_message = message;
    d.failure.manager.output_message = silent;
    if (setjmp(d.failure.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_stdio_src(&d.info, d.file);
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

bool start(Decompression& d, int eighths) {
    if (setjmp(d.failure.jump))
        return false;
    d.info.scale_num = unsigned(eighths);
    d.info.scale_denom = 8;
    d.info.out_color_space =
        JCS_EXT_BGRX; // QImage::Format_RGB32's bytes on a little-endian machine
    return jpeg_start_decompress(&d.info) == TRUE;
}

bool readLines(Decompression& d, uchar* pixels, qsizetype stride) {
    if (setjmp(d.failure.jump))
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels + stride * d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
    }
    return jpeg_finish_decompress(&d.info) == TRUE;
}

QImage upright(QImage image, int orientation) {
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace

int JpegImageDecoder::scaleEighths(int longSide, int maxPixelSize) {
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (qint64(longSide) * eighths >= qint64(maxPixelSize) * 8)
            return eighths;
    }
    return 8;
}

std::optional<Result<QImage>> JpegImageDecoder::decode(const QString& path, int maxPixelSize,
                                                       int orientation) {
    const auto unreadable = [] { return Result<QImage>(Error::of(ImageDecodeError::unreadable)); };
    maxPixelSize = std::max(1, maxPixelSize);
    Decompression d;
    d.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!d.file)
        return unreadable();
    if (!readHeader(d))
        return std::nullopt; // not a JPEG libjpeg reads: libvips may still know it
    const J_COLOR_SPACE source = d.info.jpeg_color_space;
    if (source != JCS_YCbCr && source != JCS_GRAYSCALE && source != JCS_RGB)
        return std::nullopt;
    const int longSide = int(std::max(d.info.image_width, d.info.image_height));
    if (!start(d, scaleEighths(longSide, maxPixelSize)))
        return unreadable();

    const int width = int(d.info.output_width);
    const int height = int(d.info.output_height);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !readLines(d, image.bits(), image.bytesPerLine()))
        return unreadable();
    if (std::max(width, height) > maxPixelSize)
        image =
            image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = upright(std::move(image), orientation);
    image.setColorSpace(QColorSpace::SRgb);
    return Result<QImage>(image);
}

} // namespace plindo
