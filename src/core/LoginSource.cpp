/*
 * Turns a URL, or a saved kind text and path, into a LoginSource, and turns a source back into its
 * kind text.
 */
#include "core/LoginSource.h"

#include "core/VideoFiles.h"

#include <QFileInfo>

namespace plindo {

LoginSource LoginSource::infer(const QUrl& url) {
    return isVideoFile(url) ? video(url) : image(url);
}

std::optional<LoginSource> LoginSource::from(const QString& kindString, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    // Matching is case-sensitive, so "Video" falls through to none.
    if (kindString == QLatin1String("video"))
        return video(url);
    if (kindString == QLatin1String("image")) {
        // A saved image whose file is gone gives none rather than a source.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return image(url);
    }
    return std::nullopt;
}

QString LoginSource::kindString() const {
    return kind_ == Kind::video ? QStringLiteral("video") : QStringLiteral("image");
}

} // namespace plindo
