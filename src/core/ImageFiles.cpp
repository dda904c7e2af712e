#include "core/ImageFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

// glib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

#include <mutex>

namespace plindo {

namespace {

bool vipsReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = VIPS_INIT("plindo") == 0;
        if (!ready)
            vips_error_clear();
    });
    return ready;
}

// libvips reads options from a trailing "[...]" of a file name; an empty option list keeps a name
// that itself ends in brackets from being read as options.
QByteArray vipsFileName(const QString& path) {
    return QFile::encodeName(path) + "[]";
}

} // namespace

bool ImageFiles::isImage(const QString& path) {
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QImageReader reader(path);
    if (reader.canRead() && reader.size().isValid())
        return true;
    if (!vipsReady())
        return false;
    // Opening reads the header only; the pixels are decoded on first use, which never comes.
    VipsImage* image = vips_image_new_from_file(vipsFileName(path).constData(), nullptr);
    if (!image) {
        vips_error_clear();
        return false;
    }
    const bool sized = vips_image_get_width(image) > 0 && vips_image_get_height(image) > 0;
    g_object_unref(image);
    return sized;
}

QByteArray ImageFiles::pngData(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {};
        return png;
    }
    if (!QFileInfo(path).isReadable() || !vipsReady())
        return {};
    VipsImage* decoded = vips_image_new_from_file(vipsFileName(path).constData(), nullptr);
    if (!decoded) {
        vips_error_clear();
        return {};
    }
    void* buffer = nullptr;
    size_t length = 0;
    const int failed = vips_pngsave_buffer(decoded, &buffer, &length, nullptr);
    g_object_unref(decoded);
    if (failed != 0 || !buffer) {
        vips_error_clear();
        return {};
    }
    QByteArray png(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
    g_free(buffer);
    return png;
}

} // namespace plindo
