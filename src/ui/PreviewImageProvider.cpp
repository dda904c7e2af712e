/*
 * Serves preview images only from the image store's cache. The part of the id after the first
 * slash is percent-decoded into a file URL; a cache miss gives a null image.
 */
#include "ui/PreviewImageProvider.h"

#include "core/ImageLoading.h"

#include <QUrl>

namespace plindo {

QImage PreviewImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QUrl url =
        QUrl::fromEncoded(QByteArray::fromPercentEncoding(id.mid(slash + 1).toLatin1()));
    QImage image = images_.cachedImage(url).value_or(QImage());
    if (size)
        *size = image.size();
    return image;
}

} // namespace plindo
