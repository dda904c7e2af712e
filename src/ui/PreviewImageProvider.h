#pragma once

#include <QQuickImageProvider>

namespace plindo {

class ImageLoading;

// Serves "image://preview/<generation>/<percent-encoded file URL>" from the image store's cache,
// never decoding here; the generation only makes a fresh decode a fresh source.
class PreviewImageProvider : public QQuickImageProvider {
public:
    explicit PreviewImageProvider(ImageLoading& images)
        : QQuickImageProvider(QQuickImageProvider::Image), images_(images) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    ImageLoading& images_;
};

} // namespace plindo
