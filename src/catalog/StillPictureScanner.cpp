/*
 * Lists the system's still pictures. It gathers picture files into a table from name to path,
 * orders the names by the system's listing, and builds one item per name with its collection,
 * thumbnail and local file.
 */
#include "catalog/StillPictureScanner.h"

#include "catalog/FolderListing.h"
#include "platform/SystemInfo.h"

#include <QHash>

namespace plindo {

QList<SystemWallpaperItem> StillPictureScanner::items() const {
    // Picture name to file; the order comes from the system's order list below.
    QHash<QString, QString> pictures;
    auto add = [&pictures](const QFileInfo& file) {
        // Keyed by file name without extension, so a later file of the same name replaces an
        // earlier one: a ".wallpapers" picture wins over a top-level one, and the default picture
        // is inserted last.
        pictures.insert(FolderListing::withoutExtension(file.fileName()), file.filePath());
    };
    const QString desktopPictures = folders_.desktopPicturesDirectory();
    for (const QFileInfo& image : FolderListing::images(desktopPictures))
        add(image);
    for (const QFileInfo& folder : FolderListing::entries(
             desktopPictures + QStringLiteral("/.wallpapers"), QDir::AllEntries)) {
        for (const QFileInfo& image : FolderListing::images(folder.filePath())) {
            // Thumbnail images inside each sub-folder, matched without regard to letter case, are
            // not listed as pictures.
            if (!image.fileName().contains(QLatin1String("thumbnail"), Qt::CaseInsensitive))
                add(image);
        }
    }
    const QString defaultPicture =
        folders_.systemWallpapersDirectory() + QStringLiteral("/.default/DefaultAerial.heic");
    const QString defaultName = QStringLiteral("macOS Default");
    const bool hasDefault = FolderListing::fileExists(defaultPicture);
    if (hasDefault)
        pictures.insert(defaultName, defaultPicture);

    // The system's thumbnails are listed once rather than probed per picture (same answer as
    // `DesktopPicturesFolder::stillThumbnail`).
    const QString thumbnailFolder = desktopPictures + QStringLiteral("/.thumbnails");
    const QSet<QString> systemThumbnails = FolderListing::fileNames(thumbnailFolder);

    QList<SystemWallpaperItem> items;
    for (const QString& name : desktopPictures_.orderedByAppleListing(pictures.keys())) {
        const QString path = pictures.value(name);
        SystemWallpaperItem item;
        // The id keeps the extension: a picture at ".../Lake.heic" gets the name "Lake" and the id
        // "static-Lake.heic".
        item.id = QStringLiteral("static-") + QFileInfo(path).fileName();
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::staticImage;
        // Only the default picture takes the current release's collection, falling back to `more`;
        // every other picture is placed by its name.
        if (hasDefault && path == defaultPicture)
            item.collection = WallpaperCollection::currentRelease(systemInfo_)
                                  .value_or(WallpaperCollection::more);
        else
            item.collection = WallpaperCollection::forPicture(name);
        const QString thumbnail = name + QStringLiteral(".heic");
        // Uses the system thumbnail "<name>.heic" when the thumbnails folder lists it; otherwise
        // the picture itself serves as its thumbnail.
        item.thumbnailURL =
            systemThumbnails.contains(thumbnail)
                ? QUrl::fromLocalFile(thumbnailFolder + QLatin1Char('/') + thumbnail)
                : QUrl::fromLocalFile(path);
        item.localContentURL = QUrl::fromLocalFile(path);
        items.append(std::move(item));
    }
    return items;
}

} // namespace plindo
