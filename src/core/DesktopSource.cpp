/*
 * Builds desktop choices from a URL's extension or from a saved kind text and path, and writes the
 * kind back as text.
 */
#include "core/DesktopSource.h"

#include "core/VideoFiles.h"

#include <QFileInfo>

namespace plindo {

DesktopSource DesktopSource::infer(const QUrl& url) {
    return isVideoFile(url) ? video(url) : image(url);
}

std::optional<DesktopSource> DesktopSource::from(const QString& kindString, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    // The existence check comes first, so a missing file gives nothing whatever the kind text.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (kindString == QLatin1String("video"))
        return video(url);
    if (kindString == QLatin1String("image"))
        return image(url);
    return std::nullopt;
}

QString DesktopSource::kindString() const {
    return kind_ == Kind::video ? QStringLiteral("video") : QStringLiteral("image");
}

} // namespace plindo
