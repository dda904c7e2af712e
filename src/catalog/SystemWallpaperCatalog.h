#pragma once

#include "catalog/MobileAssetEntry.h"
#include "catalog/SystemWallpaperItem.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace plindo {

// Finds the wallpapers the system ships (stills, dynamic pictures, aerials) and owns the program's
// own folders below the application-support folder. One instance, made by the composition root.
//
// Every folder is returned as a real file-system path (system locations resolved through `Paths`).
// The only state is the cached listing, guarded by `catalogLock_`; scans run outside the lock, so
// `items` and `invalidateCatalogCache` may be called from any thread.
class SystemWallpaperCatalog {
public:
    explicit SystemWallpaperCatalog(const Platform& platform);

    // The identifier of the aerial category under which the program registers its own videos in
    // the wallpaper agent's manifest; aerials of that category are never listed.
    static QString plindoAerialCategoryID();

    // The program's own folders (recomputed from the application-support folder on each call).
    QString appSupportDirectory() const;
    QString aerialsDirectory() const; // downloaded aerial videos, "<id>.mov"
    QString dynamicDirectory() const; // one sub-folder per downloaded dynamic picture
    QString postersDirectory() const; // poster frames of videos
    QString dropsDirectory() const;   // files dropped on the main window
    // The system's and the wallpaper agent's folders.
    QString desktopPicturesDirectory() const;
    QString systemWallpapersDirectory() const;
    QString legacyAerialResourcesDirectory() const;
    QString appleAerialsDirectory() const;
    QString appleAerialVideosDirectory() const;

    // Creates the application-support folder with "Aerials", "Dynamic" and "Posters" (not "Drops");
    // failures are ignored.
    void makeDirectories() const;

    // A file-name-safe form of a display name: each of / \ : ? % * | " < > becomes "-", blanks
    // and tabs are trimmed, and an empty result becomes "wallpaper".
    static QString sanitized(const QString& name);

    // The poster file a video gets for `preferredID` (it may not exist yet).
    QString posterFile(const QString& preferredID) const;
    // A PNG poster frame of the video (the frame at a fifth of its length, at most 2 s in, at most
    // 1920 × 1080, rotation applied), made once per identifier and reused afterwards without
    // opening the video. Runs on the thread pool; none on any failure.
    // Arguments are taken by value: the coroutine outlives the caller's temporaries.
    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl forVideoAt, QString preferredID) const;
    // The same, blocking the calling thread (for tools and background callers).
    std::optional<QUrl> posterFrameBlocking(const QString& videoPath,
                                            const QString& preferredID) const;

    // The listing: aerials, then dynamic pictures, then stills. Synchronous and slow on a cache
    // miss; a cached listing is returned without touching the disk unless `forceRefresh`.
    QList<SystemWallpaperItem> items(bool forceRefresh);
    // Drops the cached listing, so that the next `items` scans again.
    void invalidateCatalogCache();

    // The pieces of the listing, exposed for tests and tools.
    QList<SystemWallpaperItem> staticImageItems() const;
    QList<SystemWallpaperItem> dynamicItems() const;
    QList<SystemWallpaperItem> aerialItems() const;
    std::optional<QUrl> stillThumbnail(const QString& name) const;
    // Names listed in the system's order list first (in its order), then the rest in Finder order.
    QStringList orderedByAppleListing(const QStringList& names) const;
    QHash<QString, MobileAssetEntry> mobileAssetCatalogByID() const;
    // Name key to display text in the user's language (with fallbacks); empty when unusable.
    QHash<QString, QString> localizedAerialNames() const;
    std::optional<QString> aerialManifestDirectory() const;
    std::optional<QUrl> aerialThumbnail(const QString& id) const;

private:
    Platform platform_;

    mutable QMutex catalogLock_;
    std::optional<QList<SystemWallpaperItem>> cache_; // guarded by catalogLock_
};

} // namespace plindo
