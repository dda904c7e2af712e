#pragma once

#include "core/ImageLoading.h"

#include <QHash>
#include <QList>

namespace plindo::test {

// An image loader whose decodes finish only when the test says so, in any order. Images put in
// `cache` are delivered synchronously, as a cache hit is.
class FakeImageLoader : public ImageLoading {
public:
    struct Request {
        QUrl url;
        int maxPixelSize = 0;
        Completion completion;
        bool finished = false;
    };

    void load(const QUrl& url, int maxPixelSize, Completion completion) override {
        if (cache.contains(url)) {
            completion(cache.value(url));
            return;
        }
        requests.append({url, maxPixelSize, std::move(completion), false});
    }
    std::optional<QImage> cachedImage(const QUrl& url) const override {
        if (cache.contains(url))
            return cache.value(url);
        return std::nullopt;
    }

    // Completes request `index` with `image` (nothing: the file could not be decoded).
    void finish(int index, std::optional<QImage> image) {
        Request& request = requests[index];
        Q_ASSERT(!request.finished);
        request.finished = true;
        request.completion(std::move(image));
    }
    // Completes every open request with a small image of the given colour.
    void finishAll(QColor color = Qt::red) {
        for (int i = 0; i < requests.size(); ++i)
            if (!requests[i].finished)
                finish(i, solidImage(color));
    }
    int openCount() const {
        int n = 0;
        for (const auto& request : requests)
            n += request.finished ? 0 : 1;
        return n;
    }

    static QImage solidImage(QColor color, QSize size = QSize(4, 2)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    QList<Request> requests;
    QHash<QUrl, QImage> cache;
};

} // namespace plindo::test
