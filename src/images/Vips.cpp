#include "images/Vips.h"

#include <QFile>
#include <mutex>

namespace plindo {

bool Vips::ready() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT("plindo") == 0;
        if (!started)
            vips_error_clear();
        // Decodes already run in parallel, one per requested size; a few threads inside each
        // keep a decode's working memory near its output size (the default, one per core,
        // multiplies it).
        vips_concurrency_set(2);
    });
    return started;
}

QByteArray Vips::fileName(const QString& path) {
    return QFile::encodeName(path) + "[]";
}

VipsImage* Vips::openHeader(const QString& path) {
    if (!ready())
        return nullptr;
    VipsImage* image = vips_image_new_from_file(fileName(path).constData(), nullptr);
    if (!image)
        vips_error_clear();
    return image;
}

} // namespace plindo
