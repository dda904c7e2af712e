#pragma once

#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

namespace plindo {

// Cached, downsampled image loading as the canvas, the menu, the previews and the tiles use it.
// `WallpaperImageStore` is the real one; tests substitute a loader whose decodes they finish by
// hand.
class ImageLoading {
public:
    using Completion = std::function<void(std::optional<QImage>)>;

    virtual ~ImageLoading() = default;

    // Calls `completion` exactly once: synchronously when the sized key is cached, otherwise later
    // on the main thread, with the image or nothing when the file cannot be decoded.
    virtual void load(const QUrl& url, int maxPixelSize, Completion completion) = 0;
    // The best decode of the file so far (its plain key), without decoding.
    virtual std::optional<QImage> cachedImage(const QUrl& url) const = 0;
};

} // namespace plindo
