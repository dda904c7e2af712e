/*
 * Builds the catalog's aerial items from an aerial manifest. It picks the first manifest folder
 * that holds "entries.json" and parses the assets with the program's own aerial category left out,
 * and each asset becomes one item. Display names come from the name bundle beside the manifest:
 * per-language strings files and a loctable are merged and reduced to one language. Thumbnails and
 * videos are matched against folder listings taken once per items() call. Nothing is cached, so
 * every call reads the disk again.
 */
#include "catalog/AerialScanner.h"

#include "catalog/AerialManifest.h"
#include "catalog/AerialNameTable.h"
#include "catalog/FolderListing.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "formats/PropertyList.h"
#include "formats/StringsFile.h"
#include "platform/SystemInfo.h"

#include <QFile>

namespace plindo {

// The agent's manifest folder is tried before the legacy system resources folder.
AerialScanner::AerialScanner(const CatalogFolders& folders, const SystemInfo& systemInfo)
    : AerialScanner(folders, systemInfo,
                    {folders.appleAerialsDirectory() + QStringLiteral("/manifest"),
                     folders.legacyAerialResourcesDirectory()}) {}

AerialScanner::AerialScanner(const CatalogFolders& folders, const SystemInfo& systemInfo,
                             QStringList manifestFolders)
    : folders_(folders), systemInfo_(systemInfo), manifestFolders_(std::move(manifestFolders)) {}

// Folders are tried in list order, so an earlier folder with a manifest hides any later one; with
// an empty list the result is always none.
std::optional<QString> AerialScanner::aerialManifestDirectory() const {
    for (const QString& folder : manifestFolders_) {
        if (FolderListing::fileExists(folder + QStringLiteral("/entries.json")))
            return folder;
    }
    return std::nullopt;
}

// Unlike items(), which lists folders once, this probes the disk on each call. It tries the
// agent's thumbnails folder first, then the legacy resources folder, both for "<id>.png".
std::optional<QUrl> AerialScanner::aerialThumbnail(const QString& id) const {
    for (const QString& path : {folders_.appleAerialsDirectory() + QStringLiteral("/thumbnails/") +
                                    id + QStringLiteral(".png"),
                                folders_.legacyAerialResourcesDirectory() + QLatin1Char('/') + id +
                                    QStringLiteral(".png")}) {
        if (FolderListing::fileExists(path))
            return QUrl::fromLocalFile(path);
    }
    return std::nullopt;
}

namespace {

// A strings file as a property list (binary or XML) or, failing that, as old-style text.
std::optional<QVariant> readStrings(const QString& path) {
    // The property-list parse is tried first. Only when it yields nothing is the file read as
    // old-style text, and a file over the strings format's size cap is refused instead of being
    // read.
    if (auto list = PropertyList::readFile(path))
        return list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > StringsFile::maximumFileSize)
        return std::nullopt;
    if (auto text = StringsFile::parse(file.read(StringsFile::maximumFileSize)))
        return QVariant(*text);
    return std::nullopt;
}

} // namespace

QHash<QString, QString> AerialScanner::localizedAerialNames() const {
    const auto manifestFolder = aerialManifestDirectory();
    if (!manifestFolder)
        return {};
    // The name bundle sits beside the manifest in the same folder.
    const QString bundle = *manifestFolder + QStringLiteral("/TVIdleScreenStrings.bundle");
    // Both layouts are searched, Contents/Resources first and then the bundle root.
    const QStringList resourceFolders{bundle + QStringLiteral("/Contents/Resources"), bundle};
    // Some systems ship the names only as per-language strings files, some only as the loctable.
    QVariantMap stringsByLanguage;
    for (const QString& folder : resourceFolders) {
        for (const QFileInfo& entry : FolderListing::entries(folder, QDir::Dirs)) {
            const QString name = entry.fileName();
            // For example, "en_GB.lproj" gives the language "en_GB".
            const QString language = name.chopped(6);
            // A language already found in an earlier folder is not read again, so
            // Contents/Resources takes precedence over the bundle root.
            if (!name.endsWith(QStringLiteral(".lproj")) || stringsByLanguage.contains(language))
                continue;
            const QString path = entry.filePath() + QStringLiteral("/Localizable.nocache.strings");
            if (!FolderListing::fileExists(path))
                continue;
            // An unreadable or unparsable strings file only leaves that language out; the other
            // languages are still used.
            if (const auto strings = readStrings(path))
                stringsByLanguage.insert(language, *strings);
        }
    }
    QVariant loctable;
    // The loop stops at the first loctable that exists, whether or not it parses; when parsing
    // fails, loctable stays an invalid QVariant.
    for (const QString& folder : resourceFolders) {
        const QString path = folder + QStringLiteral("/Localizable.nocache.loctable");
        if (!FolderListing::fileExists(path))
            continue;
        if (const auto table = PropertyList::readFile(path))
            loctable = *table;
        break;
    }
    // The two sources are merged per language before one language is chosen, so a key missing from
    // the loctable can still come from a strings file.
    return AerialNameTable::namesForLanguages(
        AerialNameTable::combined(stringsByLanguage, loctable), systemInfo_.preferredLanguages());
}

// Returns an empty list when no manifest folder is found, or when the manifest cannot be opened,
// exceeds the manifest size cap or fails to parse.
QList<SystemWallpaperItem> AerialScanner::items() const {
    const auto manifestFolder = aerialManifestDirectory();
    if (!manifestFolder)
        return {};
    QFile file(*manifestFolder + QStringLiteral("/entries.json"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > AerialManifest::maximumFileSize)
        return {};
    const auto assets =
        AerialManifest::parse(file.readAll(), SystemWallpaperCatalog::plindoAerialCategoryID());
    if (!assets)
        return {};
    // This is reached only after the manifest parsed, so the program's folders are created only
    // when there is something to list.
    folders_.makeDirectories();
    const QHash<QString, QString> names = localizedAerialNames();

    // Agent videos are keyed by file name without its extension, so any extension matches an asset
    // ID. The program's own videos must be named exactly "<id>.mov".
    QSet<QString> agentVideos;
    for (const QFileInfo& entry :
         FolderListing::entries(folders_.appleAerialVideosDirectory(), QDir::AllEntries))
        agentVideos.insert(FolderListing::withoutExtension(entry.fileName()));
    // The thumbnail and video folders are listed once rather than probed per asset: a manifest
    // may name thousands of videos.
    const QString agentThumbnailFolder =
        folders_.appleAerialsDirectory() + QStringLiteral("/thumbnails");
    const QString legacyFolder = folders_.legacyAerialResourcesDirectory();
    const QSet<QString> agentThumbnails = FolderListing::fileNames(agentThumbnailFolder);
    const QSet<QString> legacyThumbnails = FolderListing::fileNames(legacyFolder);
    const QString ownVideos = folders_.aerialsDirectory();
    const QSet<QString> ownVideoFiles = FolderListing::fileNames(ownVideos);
    const QString agentVideoFolder = folders_.appleAerialVideosDirectory();
    QList<SystemWallpaperItem> items;
    items.reserve(assets->size());
    for (const AerialManifest::Asset& asset : *assets) {
        SystemWallpaperItem item;
        item.id = asset.id;
        item.kind = SystemWallpaperItem::Kind::aerial;
        // The manifest's fallback name stays when the asset has no name key or the chosen
        // language's table lacks that key.
        QString name = asset.fallbackName;
        if (asset.localizedNameKey) {
            const auto it = names.constFind(*asset.localizedNameKey);
            if (it != names.constEnd())
                name = *it;
        }
        item.collection = WallpaperCollection::forAerial(asset.subcategoryKey, asset.categoryKey);
        // A variant gets its subcategory's localized name in front unless the name already
        // contains it, ignoring case. For example, subcategory "Hawaii" with name "Waterfall"
        // gives "Hawaii Waterfall", while "Hawaii Coast" is left as is.
        if (asset.isVariant) {
            if (asset.subcategoryKey) {
                const auto it = names.constFind(*asset.subcategoryKey);
                if (it != names.constEnd() && !name.contains(*it, Qt::CaseInsensitive))
                    name = *it + QLatin1Char(' ') + name;
            }
            // The portrait marker is added to variants only; a non-variant portrait asset keeps
            // its plain name.
            if (asset.isPortrait)
                name += QStringLiteral(" (Portrait)");
        }
        item.name = name;
        const QString thumbnail = asset.id + QStringLiteral(".png");
        // The agent's thumbnail wins over the legacy one; with neither present, thumbnailURL stays
        // unset.
        if (agentThumbnails.contains(thumbnail))
            item.thumbnailURL =
                QUrl::fromLocalFile(agentThumbnailFolder + QLatin1Char('/') + thumbnail);
        else if (legacyThumbnails.contains(thumbnail))
            item.thumbnailURL = QUrl::fromLocalFile(legacyFolder + QLatin1Char('/') + thumbnail);
        const QString video = asset.id + QStringLiteral(".mov");
        // The program's downloaded video is preferred over the agent's copy; with neither present,
        // localContentURL stays unset.
        if (ownVideoFiles.contains(video))
            item.localContentURL = QUrl::fromLocalFile(ownVideos + QLatin1Char('/') + video);
        else if (agentVideos.contains(asset.id))
            item.localContentURL = QUrl::fromLocalFile(agentVideoFolder + QLatin1Char('/') +
                                                       asset.id + QStringLiteral(".mov"));
        // Each item gets a download entry with the manifest's remote URL, even when a local video
        // was found above.
        item.download = SystemWallpaperItem::DownloadInfo{asset.remoteURL, false, std::nullopt};
        items.append(std::move(item));
    }
    return items;
}

} // namespace plindo
