/*
 * Builds the wallpaper listing from up to three scanners and caches it under a mutex. On a cache
 * miss it scans aerials, stills and dynamics outside the lock, drops dynamics whose name matches a
 * still's, and stores the result. listedName and invalidateCatalogCache read or clear the same
 * cache.
 */
#include "catalog/SystemWallpaperCatalog.h"

#include "catalog/AerialScanner.h"
#include "catalog/DynamicPictureScanner.h"
#include "catalog/ListedNames.h"
#include "catalog/StillPictureScanner.h"

#include <QMutexLocker>
#include <QSet>

namespace plindo {

namespace {

QList<SystemWallpaperItem> scan(const std::unique_ptr<WallpaperScanner>& scanner) {
    // A missing scanner contributes an empty list.
    return scanner ? scanner->items() : QList<SystemWallpaperItem>{};
}

} // namespace

SystemWallpaperCatalog::SystemWallpaperCatalog(const Platform& platform)
    : SystemWallpaperCatalog(platform, [&platform](const CatalogFolders& folders) {
          return systemScanners(platform, folders);
      }) {}

SystemWallpaperCatalog::SystemWallpaperCatalog(const Platform& platform,
                                               const ScannerFactory& makeScanners)
    : folders_(*platform.paths), posters_(folders_), scanners_(makeScanners(folders_)) {}

SystemWallpaperCatalog::~SystemWallpaperCatalog() = default;

SystemWallpaperCatalog::Scanners
SystemWallpaperCatalog::systemScanners(const Platform& platform, const CatalogFolders& folders) {
    Scanners scanners;
    // Made first because the dynamic-picture scanner keeps a reference to it; moving the
    // unique_ptr afterwards leaves the object at the same address.
    auto aerials = std::make_unique<AerialScanner>(folders, *platform.systemInfo);
    // The dynamic pictures are named through the aerials' name table.
    scanners.dynamics = std::make_unique<DynamicPictureScanner>(folders, *platform.paths, *aerials);
    scanners.aerials = std::move(aerials);
    scanners.stills = std::make_unique<StillPictureScanner>(folders, *platform.systemInfo);
    return scanners;
}

QString SystemWallpaperCatalog::plindoAerialCategoryID() {
    return QStringLiteral("KA000000-0000-4000-8000-000000000001");
}

QList<SystemWallpaperItem> SystemWallpaperCatalog::items(bool forceRefresh) {
    {
        QMutexLocker lock(&catalogLock_);
        // Two callers that both miss the cache scan independently, and the later one's result
        // replaces the cache.
        if (!forceRefresh && cache_)
            return *cache_;
    }
    const QList<SystemWallpaperItem> aerials = scan(scanners_.aerials);
    const QList<SystemWallpaperItem> stills = scan(scanners_.stills);
    const QList<SystemWallpaperItem> dynamics = scan(scanners_.dynamics);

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

void SystemWallpaperCatalog::cancelListings() const {
    // Calls cancel on each scanner that is present, without taking catalogLock_.
    for (const auto* scanner :
         {scanners_.aerials.get(), scanners_.stills.get(), scanners_.dynamics.get()})
        if (scanner)
            scanner->cancel();
}

std::optional<QString> SystemWallpaperCatalog::listedName(const QUrl& url) const {
    QList<SystemWallpaperItem> listed;
    {
        QMutexLocker locker(&catalogLock_);
        if (!cache_)
            return std::nullopt;
        listed = *cache_; // shared, not copied
    }
    // Matching runs on the copy, outside the lock.
    return listedNameOf(listed, folders_, url);
}

void SystemWallpaperCatalog::invalidateCatalogCache() {
    QMutexLocker lock(&catalogLock_);
    cache_.reset();
}

} // namespace plindo
