#include "catalog/SystemWallpaperCatalog.h"

#include "catalog/AerialManifest.h"
#include "catalog/AerialNameTable.h"
#include "catalog/VideoPosterFrame.h"
#include "formats/PropertyList.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QCollator>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace plindo {

namespace {

const QStringList& pictureExtensions() {
    static const QStringList extensions{QStringLiteral("heic"), QStringLiteral("heif"),
                                        QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png")};
    return extensions;
}

// The entries of a folder, hidden ones included; empty when it cannot be listed. Sorted by name
// so that listings do not depend on the file system's own order.
QFileInfoList folderEntries(const QString& folder, QDir::Filters filters) {
    QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryInfoList(filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

// The last path component without its extension (the text after the last dot, with the dot).
QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QList<QFileInfo> imagesIn(const QString& folder) {
    QList<QFileInfo> images;
    for (const QFileInfo& entry : folderEntries(folder, QDir::Files)) {
        if (pictureExtensions().contains(extensionOf(entry.fileName()).toLower()))
            images.append(entry);
    }
    return images;
}

bool fileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

SystemWallpaperCatalog::SystemWallpaperCatalog(const Platform& platform) : platform_(platform) {}

QString SystemWallpaperCatalog::plindoAerialCategoryID() {
    return QStringLiteral("KA000000-0000-4000-8000-000000000001");
}

QString SystemWallpaperCatalog::appSupportDirectory() const {
    return platform_.paths->applicationSupportDirectory() + QStringLiteral("/Plindo");
}
QString SystemWallpaperCatalog::aerialsDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Aerials");
}
QString SystemWallpaperCatalog::dynamicDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Dynamic");
}
QString SystemWallpaperCatalog::postersDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Posters");
}
QString SystemWallpaperCatalog::dropsDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Drops");
}
QString SystemWallpaperCatalog::desktopPicturesDirectory() const {
    return platform_.paths->system(QStringLiteral("/System/Library/Desktop Pictures"));
}
QString SystemWallpaperCatalog::systemWallpapersDirectory() const {
    return platform_.paths->system(QStringLiteral("/System/Library/Wallpapers"));
}
QString SystemWallpaperCatalog::legacyAerialResourcesDirectory() const {
    return platform_.paths->system(QStringLiteral(
        "/System/Library/PrivateFrameworks/WallpaperAerialAssets.framework/Resources"));
}
QString SystemWallpaperCatalog::appleAerialsDirectory() const {
    return platform_.paths->home(
        QStringLiteral("Library/Application Support/com.apple.wallpaper/aerials"));
}
QString SystemWallpaperCatalog::appleAerialVideosDirectory() const {
    return appleAerialsDirectory() + QStringLiteral("/videos");
}

void SystemWallpaperCatalog::makeDirectories() const {
    QDir root;
    for (const QString& folder :
         {appSupportDirectory(), aerialsDirectory(), dynamicDirectory(), postersDirectory()})
        root.mkpath(folder);
}

QString SystemWallpaperCatalog::sanitized(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    QString result = name;
    for (QChar& c : result) {
        if (forbidden.contains(c))
            c = QLatin1Char('-');
    }
    qsizetype start = 0;
    qsizetype end = result.size();
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
               c.category() == QChar::Separator_Space;
    };
    while (start < end && isBlank(result.at(start)))
        ++start;
    while (end > start && isBlank(result.at(end - 1)))
        --end;
    result = result.mid(start, end - start);
    // "." and ".." would name the folder itself or its parent when used as a folder name.
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return QStringLiteral("wallpaper");
    return result;
}

QString SystemWallpaperCatalog::posterFile(const QString& preferredID) const {
    return postersDirectory() + QLatin1Char('/') + sanitized(preferredID) +
           QStringLiteral("-poster.png");
}

std::optional<QUrl> SystemWallpaperCatalog::posterFrameBlocking(const QString& videoPath,
                                                                const QString& preferredID) const {
    const QString poster = posterFile(preferredID);
    if (fileExists(poster))
        return QUrl::fromLocalFile(poster);
    makeDirectories();
    if (!VideoPosterFrame::write(videoPath, poster))
        return std::nullopt;
    return QUrl::fromLocalFile(poster);
}

QCoro::Task<std::optional<QUrl>> SystemWallpaperCatalog::posterFrame(QUrl forVideoAt,
                                                                     QString preferredID) const {
    const QString poster = posterFile(preferredID);
    if (fileExists(poster))
        co_return QUrl::fromLocalFile(poster);
    const QString videoPath = forVideoAt.toLocalFile();
    // The future is kept in a named local: g++ 12 destroys temporaries of a `co_return co_await`
    // expression twice.
    QFuture<std::optional<QUrl>> work = QtConcurrent::run(
        [this, videoPath, preferredID] { return posterFrameBlocking(videoPath, preferredID); });
    const std::optional<QUrl> result = co_await work;
    co_return result;
}

QList<SystemWallpaperItem> SystemWallpaperCatalog::items(bool forceRefresh) {
    {
        QMutexLocker lock(&catalogLock_);
        if (!forceRefresh && cache_)
            return *cache_;
    }
    const QList<SystemWallpaperItem> aerials = aerialItems();
    const QList<SystemWallpaperItem> stills = staticImageItems();
    const QList<SystemWallpaperItem> dynamics = dynamicItems();

    QSet<QString> stillNames;
    for (const auto& still : stills)
        stillNames.insert(still.name.toLower());

    QList<SystemWallpaperItem> listing;
    listing.reserve(aerials.size() + dynamics.size() + stills.size());
    listing.append(aerials);
    for (const auto& dynamic : dynamics) {
        if (!stillNames.contains(dynamic.name.toLower()))
            listing.append(dynamic);
    }
    listing.append(stills);

    QMutexLocker lock(&catalogLock_);
    cache_ = listing;
    return listing;
}

void SystemWallpaperCatalog::invalidateCatalogCache() {
    QMutexLocker lock(&catalogLock_);
    cache_.reset();
}

QList<SystemWallpaperItem> SystemWallpaperCatalog::staticImageItems() const {
    // Picture name to file; the order comes from the system's order list below.
    QHash<QString, QString> pictures;
    auto add = [&pictures](const QFileInfo& file) {
        pictures.insert(withoutExtension(file.fileName()), file.filePath());
    };
    const QString desktopPictures = desktopPicturesDirectory();
    for (const QFileInfo& image : imagesIn(desktopPictures))
        add(image);
    for (const QFileInfo& folder :
         folderEntries(desktopPictures + QStringLiteral("/.wallpapers"), QDir::AllEntries)) {
        for (const QFileInfo& image : imagesIn(folder.filePath())) {
            if (!image.fileName().contains(QLatin1String("thumbnail"), Qt::CaseInsensitive))
                add(image);
        }
    }
    const QString defaultPicture =
        systemWallpapersDirectory() + QStringLiteral("/.default/DefaultAerial.heic");
    const QString defaultName = QStringLiteral("macOS Default");
    const bool hasDefault = fileExists(defaultPicture);
    if (hasDefault)
        pictures.insert(defaultName, defaultPicture);

    // The system's thumbnails are listed once rather than probed per picture (same answer as
    // `stillThumbnail`).
    const QString thumbnailFolder = desktopPictures + QStringLiteral("/.thumbnails");
    QSet<QString> systemThumbnails;
    for (const QFileInfo& entry : folderEntries(thumbnailFolder, QDir::Files))
        systemThumbnails.insert(entry.fileName());

    QList<SystemWallpaperItem> items;
    for (const QString& name : orderedByAppleListing(pictures.keys())) {
        const QString path = pictures.value(name);
        SystemWallpaperItem item;
        item.id = QStringLiteral("static-") + QFileInfo(path).fileName();
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::staticImage;
        if (hasDefault && path == defaultPicture)
            item.collection = WallpaperCollection::currentRelease(*platform_.systemInfo)
                                  .value_or(WallpaperCollection::more);
        else
            item.collection = WallpaperCollection::forPicture(name);
        const QString thumbnail = name + QStringLiteral(".heic");
        item.thumbnailURL =
            systemThumbnails.contains(thumbnail)
                ? QUrl::fromLocalFile(thumbnailFolder + QLatin1Char('/') + thumbnail)
                : QUrl::fromLocalFile(path);
        item.localContentURL = QUrl::fromLocalFile(path);
        items.append(std::move(item));
    }
    return items;
}

std::optional<QUrl> SystemWallpaperCatalog::stillThumbnail(const QString& name) const {
    const QString path = desktopPicturesDirectory() + QStringLiteral("/.thumbnails/") + name +
                         QStringLiteral(".heic");
    if (!fileExists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QStringList SystemWallpaperCatalog::orderedByAppleListing(const QStringList& names) const {
    QHash<QString, qsizetype> rank;
    const auto order = PropertyList::readFile(desktopPicturesDirectory() +
                                              QStringLiteral("/.orderedPictures.plist"));
    if (order && order->typeId() == QMetaType::QVariantList) {
        const QVariantList entries = order->toList();
        const bool allStrings = std::all_of(entries.begin(), entries.end(), [](const QVariant& v) {
            return v.typeId() == QMetaType::QString;
        });
        if (allStrings) {
            for (qsizetype position = 0; position < entries.size(); ++position) {
                QString entry = entries.at(position).toString();
                // The extension belongs to the last path component only.
                const qsizetype slash = entry.lastIndexOf(QLatin1Char('/'));
                const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
                if (dot > slash)
                    entry.truncate(dot);
                if (!rank.contains(entry))
                    rank.insert(entry, position);
            }
        }
    }

    // Finder order follows the user's locale; the "C" locale has no collation rules (it would
    // compare code points and ignore numbers), so English rules stand in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator finder(locale);
    finder.setNumericMode(true);
    finder.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        const auto ra = rank.constFind(a);
        const auto rb = rank.constFind(b);
        const bool rankedA = ra != rank.constEnd();
        const bool rankedB = rb != rank.constEnd();
        if (rankedA && rankedB)
            return *ra < *rb;
        if (rankedA != rankedB)
            return rankedA;
        const int order = finder.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return sorted;
}

QHash<QString, MobileAssetEntry> SystemWallpaperCatalog::mobileAssetCatalogByID() const {
    const auto assetList = PropertyList::readFile(platform_.paths->system(
        QStringLiteral("/System/Library/AssetsV2/com_apple_MobileAsset_DesktopPicture/"
                       "com_apple_MobileAsset_DesktopPicture.xml")));
    if (!assetList)
        return {};
    return MobileAssetEntry::catalogFromPropertyList(*assetList);
}

QList<SystemWallpaperItem> SystemWallpaperCatalog::dynamicItems() const {
    const QString desktopPictures = desktopPicturesDirectory();
    const QHash<QString, MobileAssetEntry> assets = mobileAssetCatalogByID();
    const QHash<QString, QString> names = localizedAerialNames();

    QHash<QString, QUrl> thumbnails;
    for (const QFileInfo& entry : folderEntries(desktopPictures, QDir::AllEntries)) {
        if (extensionOf(entry.fileName()) != QLatin1String("madesktop"))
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
        if (thumbnailPath.typeId() == QMetaType::QString)
            // The path is a system path as the system writes it; resolve it like any other.
            thumbnail = QUrl::fromLocalFile(platform_.paths->system(thumbnailPath.toString()));
        else
            thumbnail = stillThumbnail(id);
        if (thumbnail)
            thumbnails.insert(id, *thumbnail);
        else
            thumbnails.remove(id);
    }
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
        if (thumbnails.contains(it.key()))
            continue;
        if (const auto thumbnail = stillThumbnail(it.key()))
            thumbnails.insert(it.key(), *thumbnail);
    }

    QList<SystemWallpaperItem> items;
    for (const QString& id : orderedByAppleListing(thumbnails.keys())) {
        const QString name = names.value(id, id);
        const QString content = dynamicDirectory() + QLatin1Char('/') + sanitized(name) +
                                QStringLiteral("/content.heic");
        const bool hasContent = fileExists(content);
        std::optional<SystemWallpaperItem::DownloadInfo> download;
        const auto asset = assets.constFind(id);
        if (asset != assets.constEnd() && !hasContent)
            download = SystemWallpaperItem::DownloadInfo{asset->remoteURL, true, asset->size};
        if (!hasContent && !download)
            continue;
        SystemWallpaperItem item;
        item.id = QStringLiteral("dynamic-") + id;
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::dynamic;
        item.collection = WallpaperCollection::forPicture(name);
        const QUrl thumbnail = thumbnails.value(id);
        if (fileExists(thumbnail.toLocalFile()))
            item.thumbnailURL = thumbnail;
        if (hasContent)
            item.localContentURL = QUrl::fromLocalFile(content);
        item.download = download;
        items.append(std::move(item));
    }
    return items;
}

std::optional<QString> SystemWallpaperCatalog::aerialManifestDirectory() const {
    for (const QString& folder : {appleAerialsDirectory() + QStringLiteral("/manifest"),
                                  legacyAerialResourcesDirectory()}) {
        if (fileExists(folder + QStringLiteral("/entries.json")))
            return folder;
    }
    return std::nullopt;
}

std::optional<QUrl> SystemWallpaperCatalog::aerialThumbnail(const QString& id) const {
    for (const QString& path :
         {appleAerialsDirectory() + QStringLiteral("/thumbnails/") + id + QStringLiteral(".png"),
          legacyAerialResourcesDirectory() + QLatin1Char('/') + id + QStringLiteral(".png")}) {
        if (fileExists(path))
            return QUrl::fromLocalFile(path);
    }
    return std::nullopt;
}

QHash<QString, QString> SystemWallpaperCatalog::localizedAerialNames() const {
    const auto manifestFolder = aerialManifestDirectory();
    if (!manifestFolder)
        return {};
    const QString bundle = *manifestFolder + QStringLiteral("/TVIdleScreenStrings.bundle");
    const QStringList resourceFolders{bundle + QStringLiteral("/Contents/Resources"), bundle};
    // Some systems ship the names only as per-language strings files, some only as the loctable.
    QVariantMap stringsByLanguage;
    for (const QString& folder : resourceFolders) {
        for (const QFileInfo& entry : folderEntries(folder, QDir::Dirs)) {
            const QString name = entry.fileName();
            const QString language = name.chopped(6);
            if (!name.endsWith(QStringLiteral(".lproj")) || stringsByLanguage.contains(language))
                continue;
            const QString path = entry.filePath() + QStringLiteral("/Localizable.nocache.strings");
            if (!fileExists(path))
                continue;
            if (const auto strings = PropertyList::readFile(path))
                stringsByLanguage.insert(language, *strings);
        }
    }
    QVariant loctable;
    for (const QString& folder : resourceFolders) {
        const QString path = folder + QStringLiteral("/Localizable.nocache.loctable");
        if (!fileExists(path))
            continue;
        if (const auto table = PropertyList::readFile(path))
            loctable = *table;
        break;
    }
    return AerialNameTable::namesForLanguages(
        AerialNameTable::combined(stringsByLanguage, loctable),
        platform_.systemInfo->preferredLanguages());
}

QList<SystemWallpaperItem> SystemWallpaperCatalog::aerialItems() const {
    const auto manifestFolder = aerialManifestDirectory();
    if (!manifestFolder)
        return {};
    QFile file(*manifestFolder + QStringLiteral("/entries.json"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > AerialManifest::maximumFileSize)
        return {};
    const auto assets = AerialManifest::parse(file.readAll(), plindoAerialCategoryID());
    if (!assets)
        return {};
    makeDirectories();
    const QHash<QString, QString> names = localizedAerialNames();

    QSet<QString> agentVideos;
    for (const QFileInfo& entry : folderEntries(appleAerialVideosDirectory(), QDir::AllEntries))
        agentVideos.insert(withoutExtension(entry.fileName()));
    // The thumbnail and video folders are listed once rather than probed per asset: a manifest
    // may name thousands of videos.
    auto fileNames = [](const QString& folder) {
        QSet<QString> names;
        for (const QFileInfo& entry : folderEntries(folder, QDir::Files))
            names.insert(entry.fileName());
        return names;
    };
    const QString agentThumbnailFolder = appleAerialsDirectory() + QStringLiteral("/thumbnails");
    const QString legacyFolder = legacyAerialResourcesDirectory();
    const QSet<QString> agentThumbnails = fileNames(agentThumbnailFolder);
    const QSet<QString> legacyThumbnails = fileNames(legacyFolder);
    const QString ownVideos = aerialsDirectory();
    const QSet<QString> ownVideoFiles = fileNames(ownVideos);
    const QString agentVideoFolder = appleAerialVideosDirectory();
    QList<SystemWallpaperItem> items;
    items.reserve(assets->size());
    for (const AerialManifest::Asset& asset : *assets) {
        SystemWallpaperItem item;
        item.id = asset.id;
        item.kind = SystemWallpaperItem::Kind::aerial;
        QString name = asset.fallbackName;
        if (asset.localizedNameKey) {
            const auto it = names.constFind(*asset.localizedNameKey);
            if (it != names.constEnd())
                name = *it;
        }
        item.collection = WallpaperCollection::forAerial(asset.subcategoryKey, asset.categoryKey);
        if (asset.isVariant) {
            if (asset.subcategoryKey) {
                const auto it = names.constFind(*asset.subcategoryKey);
                if (it != names.constEnd() && !name.contains(*it, Qt::CaseInsensitive))
                    name = *it + QLatin1Char(' ') + name;
            }
            if (asset.isPortrait)
                name += QStringLiteral(" (Portrait)");
        }
        item.name = name;
        const QString thumbnail = asset.id + QStringLiteral(".png");
        if (agentThumbnails.contains(thumbnail))
            item.thumbnailURL =
                QUrl::fromLocalFile(agentThumbnailFolder + QLatin1Char('/') + thumbnail);
        else if (legacyThumbnails.contains(thumbnail))
            item.thumbnailURL = QUrl::fromLocalFile(legacyFolder + QLatin1Char('/') + thumbnail);
        const QString video = asset.id + QStringLiteral(".mov");
        if (ownVideoFiles.contains(video))
            item.localContentURL = QUrl::fromLocalFile(ownVideos + QLatin1Char('/') + video);
        else if (agentVideos.contains(asset.id))
            item.localContentURL = QUrl::fromLocalFile(agentVideoFolder + QLatin1Char('/') +
                                                       asset.id + QStringLiteral(".mov"));
        item.download = SystemWallpaperItem::DownloadInfo{asset.remoteURL, false, std::nullopt};
        items.append(std::move(item));
    }
    return items;
}

} // namespace plindo
