/*
 * Declares the browser backend that works over the real catalog, download center and switcher. It
 * stores references to the parts it always needs and pointers to the optional ones.
 */
#pragma once

#include "ui/BrowserBackend.h"

namespace plindo {

// Forward declarations are enough, since only references and pointers are stored.
struct Platform;
class ShellServices;
class SystemWallpaperCatalog;
class WallpaperDownloadCenter;
class WallpaperSwitcher;

// The browser's backend over the real catalog, download center and switcher. None is owned. Without
// a download center only entries already on disk can be used.
class CatalogBrowserBackend : public BrowserBackend {
    Q_OBJECT
public:
    CatalogBrowserBackend(Platform& platform, SystemWallpaperCatalog& catalog,
                          WallpaperDownloadCenter* downloads, WallpaperSwitcher& switcher,
                          ShellServices* shell, QObject* parent = nullptr);

    QList<SystemWallpaperItem> items(bool forceRefresh) override;
    void cancelListings() override;
    QHash<QString, double> downloadProgress() const override;
    QCoro::Task<Result<QUrl>> ensureDownloaded(SystemWallpaperItem item) override;
    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override;
    QString posterFile(const QString& preferredID) const override;
    QStringList catalogOwnedDirectories() const override;
    std::optional<QUrl> savedDesktopURL() const override;
    std::optional<QUrl> savedLoginURL() const override;
    QCoro::Task<Result<void>> applyAndArm(std::optional<DesktopSource> desktop,
                                          std::optional<LoginSource> login) override;
    void reassertMainWindowIfVisible() override;
    void postStateChanged() override;

private:
    // The referenced parts must outlive this object.
    Platform& platform_;
    SystemWallpaperCatalog& catalog_;
    // May be null; then the download progress stays empty and `ensureDownloaded` falls back to
    // local files.
    WallpaperDownloadCenter* downloads_;
    WallpaperSwitcher& switcher_;
    // May be null; then `reassertMainWindowIfVisible` does nothing.
    ShellServices* shell_;
};

} // namespace plindo
