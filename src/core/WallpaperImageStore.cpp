#include "core/WallpaperImageStore.h"

#include "core/ImageCache.h"
#include "images/ImageDecoder.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <atomic>

namespace plindo {

struct WallpaperImageStore::State {
    QThreadPool* pool = nullptr;

    // Guards `cache`.
    mutable QMutex cacheMutex;
    mutable ImageCache cache{countLimit, costLimit};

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
        return cache.object(key);
    }

    // An entry costs its uncompressed RGBA size; the plain key is charged again, as the entry it
    // is.
    void store(const QString& sizedKey, const QString& plainKey, const QImage& image) {
        const qint64 cost = qint64(image.width()) * image.height() * 4;
        QMutexLocker lock(&cacheMutex);
        cache.insert(sizedKey, image, cost);
        const std::optional<QImage> plain = cache.object(plainKey);
        if (!plain || plain->width() < image.width())
            cache.insert(plainKey, image, cost);
    }
};

Result<QImage> WallpaperImageStore::decodeDownsampledImage(const QString& path, int maxPixelSize) {
    return ImageDecoder::decode(path, maxPixelSize);
}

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
