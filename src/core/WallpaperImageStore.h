#pragma once

#include "core/ImageLoading.h"
#include "platform/Result.h"

#include <QImage>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace plindo {

// Cached, downsampled image loading (the real `ImageLoading`). Each file is decoded once per
// requested size on a thread pool, at that size (shrink-on-load), upright, as 8-bit sRGB.
//
// Threads: `load` and `cachedImage` may be called from any thread. The cache is guarded by its own
// mutex and the table of decodes in flight by another; decodes run on `pool`, and completions run
// on the main thread, in the order they were requested, except a cache hit, whose completion runs
// inside `load`. Decodes still running when the store is destroyed finish quietly and their
// completions are dropped.
class WallpaperImageStore : public ImageLoading {
public:
    // Cache bounds: at most this many entries and this many bytes of uncompressed RGBA.
    static constexpr int countLimit = 400;
    static constexpr qint64 costLimit = 256ll * 1024 * 1024;
    static constexpr int defaultMaxPixelSize = 1800;

    explicit WallpaperImageStore(QThreadPool* pool = QThreadPool::globalInstance());
    ~WallpaperImageStore() override;
    WallpaperImageStore(const WallpaperImageStore&) = delete;
    WallpaperImageStore& operator=(const WallpaperImageStore&) = delete;

    void load(const QUrl& url, int maxPixelSize, Completion completion) override;
    std::optional<QImage> cachedImage(const QUrl& url) const override;

    // `path` decoded as the store decodes it (`ImageDecoder::decode`), uncached. Synchronous; safe
    // on any thread.
    static Result<QImage> decodeDownsampledImage(const QString& path, int maxPixelSize);

    // How many decodes this store has started (for tests and benchmarks).
    int decodeCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace plindo
