// Bytes -> the JPEG decoder, through a file as it reads them. Whatever it accepts is a picture
// within the requested size; everything else is an error or left to libvips, never a crash.
#include "images/JpegImageDecoder.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        std::abort();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    constexpr int maxPixelSize = 64;
    const auto image = plindo::JpegImageDecoder::decode(file.fileName(), maxPixelSize, 6);
    if (image && image->ok() &&
        (image->value().isNull() ||
         std::max(image->value().width(), image->value().height()) > maxPixelSize))
        std::abort();
    return 0;
}
