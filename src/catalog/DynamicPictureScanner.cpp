/*
 * Lists the system's dynamic pictures by joining two sources of asset identifiers: the "madesktop"
 * description files in the desktop pictures folder and the system's desktop-picture asset list. A
 * first pass maps each identifier to a thumbnail, and a second pass adds thumbnails for asset-list
 * identifiers that no description file named. An identifier without any thumbnail is never listed.
 * Each remaining identifier is named through the aerials' name table and kept only when its
 * content is already in the dynamic folder or the asset list offers a download for it.
 */
#include "catalog/DynamicPictureScanner.h"

#include "catalog/AerialScanner.h"
#include "catalog/FolderListing.h"
#include "formats/PropertyList.h"
#include "platform/Paths.h"

namespace plindo {

QHash<QString, MobileAssetEntry> DynamicPictureScanner::mobileAssetCatalogByID() const {
    const auto assetList = PropertyList::readFile(paths_.system(
        QStringLiteral("/System/Library/AssetsV2/com_apple_MobileAsset_DesktopPicture/"
                       "com_apple_MobileAsset_DesktopPicture.xml")));
    // A missing or unparsable list gives an empty catalog, so `items` can then list only pictures
    // whose content is already on disk.
    if (!assetList)
        return {};
    return MobileAssetEntry::catalogFromPropertyList(*assetList);
}

QList<SystemWallpaperItem> DynamicPictureScanner::items() const {
    const QString desktopPictures = folders_.desktopPicturesDirectory();
    const QHash<QString, MobileAssetEntry> assets = mobileAssetCatalogByID();
    const QHash<QString, QString> names = aerials_.localizedAerialNames();

    QHash<QString, QUrl> thumbnails;
    for (const QFileInfo& entry : FolderListing::entries(desktopPictures, QDir::AllEntries)) {
        if (FolderListing::extensionOf(entry.fileName()) != QLatin1String("madesktop"))
            continue;
        const auto plist = PropertyList::readFile(entry.filePath());
        if (!plist || plist->typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap description = plist->toMap();
        const QVariant assetID = description.value(QStringLiteral("mobileAssetID"));
        if (assetID.typeId() != QMetaType::QString)
            continue;
        const QString id = assetID.toString();
        const QVariant thumbnailPath = description.value(QStringLiteral("thumbnailPath"));
        std::optional<QUrl> thumbnail;
        // An explicit thumbnailPath in the description wins; without one the desktop-pictures
        // folder's still thumbnail for the same id is used.
        if (thumbnailPath.typeId() == QMetaType::QString)
            // The path is a system path as the system writes it; resolve it like any other.
            thumbnail = QUrl::fromLocalFile(paths_.system(thumbnailPath.toString()));
        else
            thumbnail = desktopPictures_.stillThumbnail(id);
        // Files are read in name order, so for a duplicate id the last file decides, and a later
        // file that yields no thumbnail removes an earlier file's entry.
        if (thumbnail)
            thumbnails.insert(id, *thumbnail);
        else
            thumbnails.remove(id);
    }
    // Asset-list ids that no description file named get the folder's still thumbnail when there is
    // one; ids with none stay out of the listing.
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
        if (thumbnails.contains(it.key()))
            continue;
        if (const auto thumbnail = desktopPictures_.stillThumbnail(it.key()))
            thumbnails.insert(it.key(), *thumbnail);
    }

    QList<SystemWallpaperItem> items;
    for (const QString& id : desktopPictures_.orderedByAppleListing(thumbnails.keys())) {
        // An id missing from the name table is shown as the id itself.
        const QString name = names.value(id, id);
        // The content is looked for in a folder named after the sanitized display name, so a
        // change in the name table also changes where it is looked for.
        const QString content = folders_.dynamicDirectory() + QLatin1Char('/') +
                                CatalogFolders::sanitized(name) + QStringLiteral("/content.heic");
        const bool hasContent = FolderListing::fileExists(content);
        std::optional<SystemWallpaperItem::DownloadInfo> download;
        const auto asset = assets.constFind(id);
        // A download is offered only while the content is absent, and only for ids the asset list
        // knows.
        if (asset != assets.constEnd() && !hasContent)
            download = SystemWallpaperItem::DownloadInfo{asset->remoteURL, true, asset->size};
        // An id with neither local content nor an asset-list entry is dropped here even though it
        // has a thumbnail.
        if (!hasContent && !download)
            continue;
        SystemWallpaperItem item;
        item.id = QStringLiteral("dynamic-") + id;
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::dynamic;
        item.collection = WallpaperCollection::forPicture(name);
        const QUrl thumbnail = thumbnails.value(id);
        // The thumbnail URL is set only when its file really exists; an empty URL gives an empty
        // path, which never counts as a file.
        if (FolderListing::fileExists(thumbnail.toLocalFile()))
            item.thumbnailURL = thumbnail;
        if (hasContent)
            item.localContentURL = QUrl::fromLocalFile(content);
        item.download = download;
        items.append(std::move(item));
    }
    return items;
}

} // namespace plindo
