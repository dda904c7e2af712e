/*
 * Resolves what was dropped to one local file URL. If the first offered URL is a local file, its
 * cleaned path is returned. Otherwise pickDataType chooses the first offered format that the MIME
 * database knows as an image or a video, and extensionFor names its extension. persist then writes
 * that format's bytes into the drops directory under a random name. The result is empty when no
 * format qualifies, the bytes are empty, or the write fails.
 */
#include "ui/DropResolver.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUuid>

namespace plindo {

namespace {
// Checks the type's own name and then every ancestor's name, so a type that only inherits from an
// "image/" or "video/" type still counts as one.
bool conformsTo(const QMimeType& type, QLatin1StringView prefix) {
    if (type.name().startsWith(prefix))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [&](const QString& name) { return name.startsWith(prefix); });
}
// The type database names some movie types by an extension the program does not read as a video
// ("qt" for QuickTime); one of the movie extensions the type also carries is preferred.
QString movieSuffix(const QMimeType& type) {
    // Suffixes are tried in the type's own order, and the first of mov, mp4 or m4v found wins.
    // Without any of them the preferred suffix is kept, even if it is one the program can't play.
    for (const QString& suffix : type.suffixes())
        if (suffix == QLatin1String("mov") || suffix == QLatin1String("mp4") ||
            suffix == QLatin1String("m4v"))
            return suffix;
    return type.preferredSuffix();
}
} // namespace

QUrl DropResolver::standardizedFileURL(const QUrl& url) {
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// Names the database does not know are skipped. For each known entry the image test runs before
// the video test.
std::optional<DropResolver::PickedType> DropResolver::pickDataType(const QStringList& formats) {
    const QMimeDatabase database;
    for (const QString& format : formats) {
        const QMimeType type = database.mimeTypeForName(format);
        if (!type.isValid())
            continue;
        if (conformsTo(type, QLatin1StringView("image/")))
            return PickedType{format, false, type.preferredSuffix()};
        if (conformsTo(type, QLatin1StringView("video/")))
            return PickedType{format, true, movieSuffix(type)};
    }
    return std::nullopt;
}

// Worked cases: ("jpg", false) gives "jpg", ("", true) gives "mov" and ("", false) gives "png".
QString DropResolver::extensionFor(const QString& preferredSuffix, bool isMovie) {
    if (!preferredSuffix.isEmpty())
        return preferredSuffix;
    return isMovie ? QStringLiteral("mov") : QStringLiteral("png");
}

std::optional<QUrl> DropResolver::resolve(const QMimeData& data) const {
    // Only the first URL is considered. If it is not a local file (an http URL, say), the later
    // URLs are ignored and the raw data formats are tried instead.
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            return standardizedFileURL(urls.first());
    }
    const auto picked = pickDataType(data.formats());
    if (!picked)
        return std::nullopt;
    const QByteArray bytes = data.data(picked->name);
    // Empty data yields nothing rather than an empty file.
    if (bytes.isEmpty())
        return std::nullopt;
    return persist(bytes, extensionFor(picked->preferredSuffix, picked->isMovie));
}

std::optional<QUrl> DropResolver::persist(const QByteArray& data, const QString& extension) const {
    // Creates the drops folder and any missing parents on each call, so persist works on first
    // use.
    QDir().mkpath(dropsDirectory_);
    // The first eight characters of the uppercased UUID are its first hex group, so a name looks
    // like "drop-3F2A9C1B.png".
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    const QString path =
        QDir(dropsDirectory_).filePath(QStringLiteral("drop-%1.%2").arg(id, extension));
    if (!AtomicFile::write(path, data))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace plindo
