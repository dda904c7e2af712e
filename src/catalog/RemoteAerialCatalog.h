#pragma once

#include "catalog/AerialManifest.h"
#include "catalog/AerialScanner.h"
#include "catalog/DownloadToFileDelegate.h"

#include <QDateTime>
#include <QMutex>
#include <QUrl>
#include <memory>
#include <optional>

namespace plindo {

class Clock;
class UserDefaults;

// The aerials of a remote catalog the user names: the defaults' `catalogURLKey` holds the https
// address of an aerial manifest in the wallpaper agent's format. Without one (the default) it
// lists nothing and fetches nothing. The manifest is fetched once per address into `cacheFolder`
// (TLS verified; a longer one than `manifestSizeLimit` is cut off as soon as that shows and counts
// as a failed fetch; kept only when it parses) and listed from there,
// its videos downloaded like any aerial's; a copy from another address is dropped first, so a
// changed address never shows the old catalog. A failed fetch lists nothing and is not tried again
// for `retryInterval`, so listings (some made on the main thread) do not wait for an unreachable
// server each time; a fetch ends after the settings' `smallFileDeadline` however slowly the server
// sends. Any thread; fetches are one at a time, and a listing made while one runs lists nothing
// rather than waiting for the network.
class RemoteAerialCatalog : public WallpaperScanner {
public:
    static inline const QString catalogURLKey = QStringLiteral("PlindoAerialCatalogURL");
    static constexpr qint64 retryInterval = 5 * 60; // seconds

    RemoteAerialCatalog(const CatalogFolders& folders, const SystemInfo& systemInfo,
                        const UserDefaults& defaults, const Clock& clock, QString cacheFolder,
                        DownloadSettings settings,
                        qint64 manifestSizeLimit = AerialManifest::maximumFileSize);

    QList<SystemWallpaperItem> items() const override;
    // Ends the running fetch at once; its listing lists nothing and the next one fetches again.
    void cancel() const override;

    // The configured address when it is a valid https address; none otherwise.
    std::optional<QUrl> catalogURL() const;

private:
    // Whether the cache holds the manifest of `url`, fetching it when it does not.
    bool fetched(const QUrl& url) const;

    const UserDefaults& defaults_;
    const Clock& clock_;
    QString cacheFolder_;
    DownloadSettings settings_;
    qint64 manifestSizeLimit_;
    AerialScanner scanner_;
    // Guards the fields below and the cache folder's files; never held across the network.
    mutable QMutex fetchLock_;
    // The address whose last fetch failed, and when.
    mutable QByteArray failedAddress_;
    mutable QDateTime failedAt_;
    // The fetch running now, if any.
    mutable std::shared_ptr<DownloadCancellation> running_;
};

} // namespace plindo
