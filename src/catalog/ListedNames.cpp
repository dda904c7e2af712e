/*
 * Finds the display name of a local file by trying each listed item in list order, and the first
 * item that matches wins. An item matches when its content path equals the file's, or else by a
 * rule for its kind: aerial movies by id, poster frames by their movie's base name, and unpacked
 * dynamic pictures by their folder name.
 */
#include "catalog/ListedNames.h"

#include "catalog/CatalogFolders.h"

#include <QDir>
#include <QFileInfo>

namespace plindo {

namespace {

bool sameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

std::optional<QString> listedNameOf(const QList<SystemWallpaperItem>& items,
                                    const CatalogFolders& folders, const QUrl& url) {
    // URLs that are not local files, and empty item lists, give no name.
    if (!url.isLocalFile() || items.isEmpty())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    const QString path = QDir::cleanPath(file.absoluteFilePath());
    const QString folder = file.absolutePath();
    // A poster frame is named after the movie it was taken from.
    QString stem = file.completeBaseName();
    const bool poster =
        sameFolder(folder, folders.postersDirectory()) && stem.endsWith(QLatin1String("-poster"));
    if (poster)
        stem.chop(int(qstrlen("-poster")));
    // True when the file sits one folder below the dynamic folder, as in
    // "<dynamic>/<name>/content.heic"; cleanPath resolves the "..".
    const bool unpacked =
        sameFolder(file.dir().absolutePath() + QStringLiteral("/.."), folders.dynamicDirectory());
    for (const SystemWallpaperItem& item : items) {
        if (item.name.isEmpty())
            continue;
        if (item.localContentURL && QDir::cleanPath(item.localContentURL->toLocalFile()) == path)
            return item.name;
        const QString contentStem =
            item.localContentURL ? QFileInfo(item.localContentURL->toLocalFile()).completeBaseName()
                                 : QString();
        switch (item.kind) {
        case SystemWallpaperItem::Kind::aerial:
            // Matching the raw or the sanitized id also finds a movie downloaded after the
            // listing, when the item has no content URL.
            if (stem == CatalogFolders::sanitized(item.id) || stem == item.id ||
                (poster && !contentStem.isEmpty() && stem == contentStem))
                return item.name;
            break;
        case SystemWallpaperItem::Kind::dynamic:
            // The folder name is compared with the sanitized display name, which is the same rule
            // the dynamic scanner uses to build the content path.
            if (unpacked && file.dir().dirName() == CatalogFolders::sanitized(item.name))
                return item.name;
            break;
        default:
            if (poster && !contentStem.isEmpty() && stem == contentStem)
                return item.name;
            break;
        }
    }
    return std::nullopt;
}

} // namespace plindo
