#pragma once

#include "catalog/CatalogFolders.h"
#include "catalog/PosterFrames.h"
#include "catalog/SystemWallpaperItem.h"
#include "catalog/WallpaperScanner.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace plindo {

// The front door to the wallpapers a system offers: the listing (aerials, then dynamic pictures,
// then stills, from the scanners it was given), the program's own folders and poster frames. One
// instance, made by the composition root; callers that only need folders take `folders()`.
//
// The only state is the cached listing, guarded by `catalogLock_`; scans run outside the lock, so
// `items` and `invalidateCatalogCache` may be called from any thread.
class SystemWallpaperCatalog {
public:
    // The sources of a listing; a missing one contributes nothing.
    struct Scanners {
        std::unique_ptr<WallpaperScanner> aerials;
        std::unique_ptr<WallpaperScanner> dynamics;
        std::unique_ptr<WallpaperScanner> stills;
    };
    using ScannerFactory = std::function<Scanners(const CatalogFolders&)>;

    // Lists what the system itself ships: its aerial manifest, dynamic pictures and stills.
    explicit SystemWallpaperCatalog(const Platform& platform);
    // Lists what `makeScanners` gives, built over this catalog's folders.
    SystemWallpaperCatalog(const Platform& platform, const ScannerFactory& makeScanners);
    ~SystemWallpaperCatalog();

    // The scanners of the system's own wallpapers (the first constructor's).
    static Scanners systemScanners(const Platform& platform, const CatalogFolders& folders);

    // The identifier of the aerial category under which the program registers its own videos in
    // the wallpaper agent's manifest; aerials of that category are never listed.
    static QString plindoAerialCategoryID();

    const CatalogFolders& folders() const { return folders_; }
    const PosterFrames& posters() const { return posters_; }

    // The program's own folders and the wallpaper agent's (see `CatalogFolders`).
    QString appSupportDirectory() const { return folders_.appSupportDirectory(); }
    QString aerialsDirectory() const { return folders_.aerialsDirectory(); }
    QString dynamicDirectory() const { return folders_.dynamicDirectory(); }
    QString postersDirectory() const { return folders_.postersDirectory(); }
    QString dropsDirectory() const { return folders_.dropsDirectory(); }
    QString appleAerialsDirectory() const { return folders_.appleAerialsDirectory(); }
    QString appleAerialVideosDirectory() const { return folders_.appleAerialVideosDirectory(); }
    void makeDirectories() const { folders_.makeDirectories(); }
    static QString sanitized(const QString& name) { return CatalogFolders::sanitized(name); }

    // Poster frames of videos (see `PosterFrames`).
    QString posterFile(const QString& preferredID) const {
        return posters_.posterFile(preferredID);
    }
    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl forVideoAt, QString preferredID) const {
        return posters_.posterFrame(std::move(forVideoAt), std::move(preferredID));
    }

    // The listing: aerials, then dynamic pictures (less those a still of the same name, letter
    // case ignored, replaces), then stills. Synchronous and slow on a cache miss; a cached listing
    // is returned without touching the disk unless `forceRefresh`.
    QList<SystemWallpaperItem> items(bool forceRefresh);
    // Ends the network waits of listings running now, so that whoever waits for them (a window
    // going away, quit) does not wait for a server. Any thread.
    void cancelListings() const;
    // The name of the listed item the file is or was made from (see `listedNameOf`), looked up
    // in the cached listing only, so it never touches the disk; none before a listing or for a
    // file no item accounts for. Any thread.
    std::optional<QString> listedName(const QUrl& url) const;
    // Drops the cached listing, so that the next `items` scans again.
    void invalidateCatalogCache();

private:
    CatalogFolders folders_;
    PosterFrames posters_;
    Scanners scanners_;

    mutable QMutex catalogLock_;
    std::optional<QList<SystemWallpaperItem>> cache_; // guarded by catalogLock_
};

} // namespace plindo
