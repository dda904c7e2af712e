#include "core/WallpaperImageStore.h"

#include "core/HeifImageDecoder.h"
#include "core/ImageDecodeError.h"

#include <QCache>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QMutex>
#include <QObject>

// GLib names a struct member `signals`, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

#include <atomic>
#include <mutex>

namespace plindo {

namespace {

void ensureVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("plindo") != 0)
            vips_error_clear();
        // Decodes already run in parallel, one per requested size; a few threads inside each
        // keep a decode's working memory near its output size (the default, one per core,
        // multiplies it).
        vips_concurrency_set(2);
    });
}

// Owns one reference of a VipsImage.
struct VipsRef {
    VipsImage* image = nullptr;
    VipsRef() = default;
    explicit VipsRef(VipsImage* i) : image(i) {}
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    ~VipsRef() {
        if (image)
            g_object_unref(image);
    }
    // Replaces the held image with `next` (which may be the result of an operation on it).
    void reset(VipsImage* next) {
        if (image)
            g_object_unref(image);
        image = next;
    }
};

// libvips reads options from a trailing "[...]" of a file name; an empty option list at the end
// keeps a name that itself ends in brackets from being read as options.
QByteArray vipsFileName(const QString& path) {
    return QFile::encodeName(path) + "[]";
}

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

// A JPEG at most `maxPixelSize` on its longer side (`longSide` before any shrinking), upright.
// libjpeg scales by 1/2, 1/4 or 1/8 while decoding; the largest of those that still leaves at
// least the target size does most of the work, and a resize the rest. (vips_thumbnail keeps a
// factor of two in hand for its own filter, which for a 24-megapixel photo means decoding at
// full size and a third more memory than the whole result.) Nothing when the file does not decode.
VipsImage* jpegThumbnail(const QByteArray& name, int longSide, int maxPixelSize) {
    const double factor = double(longSide) / maxPixelSize;
    int shrink = 1;
    for (int s : {8, 4, 2}) {
        if (factor >= s) {
            shrink = s;
            break;
        }
    }
    VipsRef image(vips_image_new_from_file(name.constData(), "access", VIPS_ACCESS_SEQUENTIAL,
                                           "shrink", shrink, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                                           nullptr));
    if (!image.image)
        return nullptr;
    const int loadedLongSide =
        std::max(vips_image_get_width(image.image), vips_image_get_height(image.image));
    VipsImage* out = nullptr;
    if (loadedLongSide > maxPixelSize) {
        if (vips_resize(image.image, &out, double(maxPixelSize) / loadedLongSide, nullptr) != 0)
            return nullptr;
        image.reset(out);
    }
    if (vips_autorot(image.image, &out, nullptr) != 0)
        return nullptr;
    image.reset(nullptr);
    return out;
}

// Formats libvips does not know: Qt's readers, still bounded in pixels and size.
Result<QImage> loadWithQt(const QString& path, int maxPixelSize) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > WallpaperImageStore::pixelLimit)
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

} // namespace

Result<QImage> WallpaperImageStore::decodeDownsampledImage(const QString& path, int maxPixelSize) {
    ensureVips();
    maxPixelSize = std::max(1, maxPixelSize);
    const QByteArray name = vipsFileName(path);

    // The header alone: refuse a decompression bomb before any pixel is decoded.
    VipsRef header(vips_image_new_from_file(name.constData(), nullptr));
    if (!header.image) {
        vips_error_clear();
        if (!QFile::exists(path))
            return Error::of(ImageDecodeError::unreadable);
        return loadWithQt(path, maxPixelSize);
    }
    const int width = vips_image_get_width(header.image);
    const int height = vips_image_get_height(header.image);
    const char* loaderName = nullptr;
    if (vips_image_get_string(header.image, "vips-loader", &loaderName) != 0)
        vips_error_clear();
    const QByteArray loader(loaderName ? loaderName : "");
    header.reset(nullptr);
    const qint64 pixels = qint64(width) * height;
    if (pixels <= 0)
        return Error::of(ImageDecodeError::unreadable);
    if (pixels > pixelLimit)
        return Error::of(ImageDecodeError::tooLarge);

    if (loader.startsWith("heifload")) {
        if (auto decoded = HeifImageDecoder::decode(path, maxPixelSize))
            return std::move(*decoded);
    }
    VipsImage* thumbnail = nullptr;
    if (loader.startsWith("jpegload")) {
        thumbnail = jpegThumbnail(name, std::max(width, height), maxPixelSize);
    } else {
        // Shrink-on-load to the bounding square, never enlarging, upright; a truncated file is
        // an error rather than a picture padded with grey.
        if (vips_thumbnail(name.constData(), &thumbnail, maxPixelSize, "height", maxPixelSize,
                           "size", VIPS_SIZE_DOWN, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
            thumbnail = nullptr;
    }
    if (!thumbnail) {
        vips_error_clear();
        return Error::of(ImageDecodeError::unreadable);
    }
    VipsRef owned(thumbnail);
    auto image = toQImage(thumbnail);
    if (!image) {
        vips_error_clear();
        return Error::of(ImageDecodeError::unreadable);
    }
    return *image;
}

struct WallpaperImageStore::State {
    QThreadPool* pool = nullptr;

    // Guards `cache`. Entries are charged at least costLimit / countLimit each, so that the cost
    // limit also keeps the entry count within countLimit (QCache has a single budget).
    mutable QMutex cacheMutex;
    QCache<QString, QImage> cache{costLimit};

    // Guards `inflight`, `context` and `closed`.
    QMutex inflightMutex;
    QHash<QString, QList<Completion>> inflight;
    // Lives on the store's thread; completions are queued to it. Deleted with the store.
    QObject* context = nullptr;
    bool closed = false;
    // Read on the delivering thread after `closed` is set under the mutex.
    std::atomic<bool> gone{false};

    std::atomic<int> decodes{0};

    std::optional<QImage> lookup(const QString& key) const {
        QMutexLocker lock(&cacheMutex);
        if (const QImage* image = cache.object(key))
            return *image;
        return std::nullopt;
    }

    void store(const QString& sizedKey, const QString& plainKey, const QImage& image) {
        const qint64 cost =
            std::max<qint64>(qint64(image.width()) * image.height() * 4, costLimit / countLimit);
        QMutexLocker lock(&cacheMutex);
        cache.insert(sizedKey, new QImage(image), cost);
        const QImage* plain = cache.object(plainKey);
        if (!plain || plain->width() < image.width())
            cache.insert(plainKey, new QImage(image), cost);
    }
};

namespace {
QString plainKeyOf(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}
} // namespace

WallpaperImageStore::WallpaperImageStore(QThreadPool* pool) : state_(std::make_shared<State>()) {
    state_->pool = pool ? pool : QThreadPool::globalInstance();
    state_->context = new QObject;
    // Completions belong on the main thread even when the store is made elsewhere.
    if (QCoreApplication* app = QCoreApplication::instance())
        state_->context->moveToThread(app->thread());
}

WallpaperImageStore::~WallpaperImageStore() {
    {
        QMutexLocker lock(&state_->inflightMutex);
        state_->closed = true;
        state_->gone = true;
    }
    // deleteLater: the store may be destroyed from inside one of its own completions.
    state_->context->deleteLater();
}

void WallpaperImageStore::load(const QUrl& url, int maxPixelSize, Completion completion) {
    const QString plainKey = plainKeyOf(url);
    const QString sizedKey = plainKey + QLatin1Char('@') + QString::number(maxPixelSize);

    if (auto hit = state_->lookup(sizedKey)) {
        completion(std::move(hit));
        return;
    }
    {
        QMutexLocker lock(&state_->inflightMutex);
        if (auto it = state_->inflight.find(sizedKey); it != state_->inflight.end()) {
            it->append(std::move(completion));
            return;
        }
        // A decode may have finished between the lookup above and taking the lock: it caches
        // before it leaves `inflight`, so a second look here cannot miss it.
        if (auto hit = state_->lookup(sizedKey)) {
            lock.unlock();
            completion(std::move(hit));
            return;
        }
        state_->inflight.insert(sizedKey, QList<Completion>{std::move(completion)});
    }

    ++state_->decodes;
    std::shared_ptr<State> state = state_;
    state_->pool->start([state, plainKey, sizedKey, maxPixelSize] {
        std::optional<QImage> image;
        if (auto decoded = decodeDownsampledImage(plainKey, maxPixelSize)) {
            image = std::move(decoded).value();
            state->store(sizedKey, plainKey, *image);
        }
        QMutexLocker lock(&state->inflightMutex);
        QList<Completion> waiting = state->inflight.take(sizedKey);
        if (state->closed)
            return;
        QMetaObject::invokeMethod(
            state->context,
            [state, waiting = std::move(waiting), image] {
                if (state->gone)
                    return;
                for (const Completion& completion : waiting)
                    completion(image);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QImage> WallpaperImageStore::cachedImage(const QUrl& url) const {
    return state_->lookup(plainKeyOf(url));
}

int WallpaperImageStore::decodeCount() const {
    return state_->decodes;
}

} // namespace plindo
