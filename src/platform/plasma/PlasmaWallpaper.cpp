#include "platform/plasma/PlasmaWallpaper.h"

namespace plindo::desktop {

std::optional<QUrl> PlasmaWallpaper::shownFile() const {
    const QUrl& shown = plugin == imagePlugin ? image : (plugin == videoPlugin ? movie : QUrl());
    if (shown.isEmpty())
        return std::nullopt;
    return shown;
}

QList<QPair<QString, QString>> PlasmaWallpaper::entries() const {
    if (plugin == imagePlugin)
        return {{QStringLiteral("FillMode"), QString::number(coverFillMode)},
                {QStringLiteral("Image"), image.toString(QUrl::FullyEncoded)}};
    if (plugin == videoPlugin)
        // The poster first: the plugin shows it while the movie loads.
        return {{QStringLiteral("Poster"), poster.toString(QUrl::FullyEncoded)},
                {QStringLiteral("Movie"), movie.toString(QUrl::FullyEncoded)}};
    return {};
}

QUrl PlasmaWallpaper::urlOfEntry(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    // One spelling for a local file, so that it compares equal to the URL Plindo made of the path.
    return url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile()) : url;
}

} // namespace plindo::desktop
