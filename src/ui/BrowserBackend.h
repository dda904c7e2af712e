#pragma once

#include "catalog/SystemWallpaperItem.h"
#include "core/DesktopSource.h"
#include "core/LoginSource.h"
#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace plindo {

// What the wallpaper browser reads from and asks of the catalog, the download center and the
// switcher. `CatalogBrowserBackend` is the real one; tests substitute a fake. Main thread only,
// except `items`, which the browser's first load calls on the thread pool.
class BrowserBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BrowserBackend() override = default;

    // The catalog listing; thread-safe.
    virtual QList<SystemWallpaperItem> items(bool forceRefresh) = 0;
    // Ends the network waits of `items` calls running now; thread-safe.
    virtual void cancelListings() {}
    // Entry id -> fraction done of each running download.
    virtual QHash<QString, double> downloadProgress() const = 0;
    // The local file of the entry, downloading it first when needed.
    virtual QCoro::Task<Result<QUrl>> ensureDownloaded(SystemWallpaperItem item) = 0;
    // A still picture of the video, or none.
    virtual QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) = 0;
    // The poster file a video gets for `preferredID` (it may not exist).
    virtual QString posterFile(const QString& preferredID) const = 0;
    // The folders whose files belong to the catalog: posters, downloaded aerials, dynamic
    // pictures and the agent's aerial videos.
    virtual QStringList catalogOwnedDirectories() const = 0;

    virtual std::optional<QUrl> savedDesktopURL() const = 0;
    virtual std::optional<QUrl> savedLoginURL() const = 0;
    virtual QCoro::Task<Result<void>> applyAndArm(std::optional<DesktopSource> desktop,
                                                  std::optional<LoginSource> login) = 0;
    // Brings the main window back to the front when it is on screen.
    virtual void reassertMainWindowIfVisible() = 0;
    // Tells the windows and the menu that the pair changed.
    virtual void postStateChanged() = 0;

signals:
    void downloadProgressChanged();
};

} // namespace plindo
