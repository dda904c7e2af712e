/*
 * Forwards each `BrowserBackend` call to the catalog, the download center, the switcher, the shell
 * or the platform's notification center. The download center and the shell may be null and are
 * checked at each use. The progress signal is relayed only when a download center exists. The
 * coroutine methods await the underlying task and re-wrap its result in the interface's types.
 */
#include "ui/CatalogBrowserBackend.h"

#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "catalog/WallpaperDownloadError.h"
#include "core/WallpaperSwitcher.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "ui/ShellServices.h"

namespace plindo {

CatalogBrowserBackend::CatalogBrowserBackend(Platform& platform, SystemWallpaperCatalog& catalog,
                                             WallpaperDownloadCenter* downloads,
                                             WallpaperSwitcher& switcher, ShellServices* shell,
                                             QObject* parent)
    : BrowserBackend(parent), platform_(platform), catalog_(catalog), downloads_(downloads),
      switcher_(switcher), shell_(shell) {
    // Without a download center, `downloadProgressChanged` is never emitted.
    if (downloads_)
        connect(downloads_, &WallpaperDownloadCenter::progressChanged, this,
                &BrowserBackend::downloadProgressChanged);
}

QList<SystemWallpaperItem> CatalogBrowserBackend::items(bool forceRefresh) {
    return catalog_.items(forceRefresh);
}

void CatalogBrowserBackend::cancelListings() {
    catalog_.cancelListings();
}

QHash<QString, double> CatalogBrowserBackend::downloadProgress() const {
    // With no center the map is empty, so no entry shows progress.
    return downloads_ ? downloads_->progress() : QHash<QString, double>();
}

QCoro::Task<Result<QUrl>> CatalogBrowserBackend::ensureDownloaded(SystemWallpaperItem item) {
    if (downloads_) {
        // `item` is moved into the download here, which is why the on-disk fallback below sits
        // outside this branch.
        QCoro::Task<Result<QUrl>> download = downloads_->ensureDownloaded(std::move(item));
        Result<QUrl> file = co_await download;
        co_return file;
    }
    // Without a center, an entry already on disk is used as it is; any other entry fails with a
    // no-source error that names it.
    if (item.localContentURL)
        co_return *item.localContentURL;
    co_return WallpaperDownloadErrors::noSource(item.name);
}

QCoro::Task<std::optional<QUrl>> CatalogBrowserBackend::posterFrame(QUrl video,
                                                                    QString preferredID) {
    QCoro::Task<std::optional<QUrl>> poster =
        catalog_.posterFrame(std::move(video), std::move(preferredID));
    std::optional<QUrl> file = co_await poster;
    co_return file;
}

QString CatalogBrowserBackend::posterFile(const QString& preferredID) const {
    return catalog_.posterFile(preferredID);
}

QStringList CatalogBrowserBackend::catalogOwnedDirectories() const {
    // Keeps the order of the interface's list: posters, downloaded aerials, dynamic pictures, then
    // the agent's aerial videos.
    return {catalog_.postersDirectory(), catalog_.aerialsDirectory(), catalog_.dynamicDirectory(),
            catalog_.appleAerialVideosDirectory()};
}

std::optional<QUrl> CatalogBrowserBackend::savedDesktopURL() const {
    return switcher_.savedDesktopURL();
}

std::optional<QUrl> CatalogBrowserBackend::savedLoginURL() const {
    return switcher_.savedLoginURL();
}

QCoro::Task<Result<void>> CatalogBrowserBackend::applyAndArm(std::optional<DesktopSource> desktop,
                                                             std::optional<LoginSource> login) {
    // The switcher's success carries a string. Only its error is passed on; on success the string
    // is dropped.
    QCoro::Task<Result<QString>> apply = switcher_.applyAndArm(desktop, login);
    const Result<QString> result = co_await apply;
    if (!result)
        co_return result.error();
    co_return Result<void>();
}

void CatalogBrowserBackend::reassertMainWindowIfVisible() {
    // Without a shell this does nothing.
    if (shell_)
        shell_->reassertMainWindowIfVisible();
}

void CatalogBrowserBackend::postStateChanged() {
    // Without a notification center, no window or menu hears of the change.
    if (platform_.notifications)
        platform_.notifications->post(Notifications::plindoStateChanged);
}

} // namespace plindo
