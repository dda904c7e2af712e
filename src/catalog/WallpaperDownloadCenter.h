#pragma once

#include "catalog/DownloadToFileDelegate.h"
#include "catalog/SystemWallpaperItem.h"
#include "platform/Platform.h"
#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QVariantMap>
#include <memory>

namespace plindo {

class DownloadTransfer;
class SystemWallpaperCatalog;

// Fetches catalog entries that are not on disk, one transfer per entry however many callers ask,
// publishes the progress of every running transfer, puts the result into the catalog's folders and
// drops the catalog's cached listing so that the next listing shows the entry as downloaded.
// One instance, made by the composition root; it must outlive no caller's await (destroying it ends
// running downloads with `WallpaperDownloadError::cancelled`).
//
// Threads: the object, `progress_` and `tasks_` belong to the main thread. Each transfer and its
// unpacking run on the center's own pool (`pool_`), which hands progress to the main thread as
// queued calls.
class WallpaperDownloadCenter : public QObject {
    Q_OBJECT
    // Entry id -> fraction done (0 to 1) of each running download; an id appears with its first
    // progress report and goes when its download ends.
    Q_PROPERTY(QVariantMap progress READ progressMap NOTIFY progressChanged)

public:
    // The catalog must outlive the center. `settings` says how transfers connect (the host's
    // extra certificate authority, the stall time-out).
    WallpaperDownloadCenter(const Platform& platform, SystemWallpaperCatalog& catalog,
                            DownloadSettings settings = {}, QObject* parent = nullptr);
    ~WallpaperDownloadCenter() override;

    // The file of the entry's content: at once when the entry has a local file (not checked for
    // existence), else after downloading it; a call for an id whose download is running joins it
    // and gets the same URL or the same error. Main thread.
    QCoro::Task<Result<QUrl>> ensureDownloaded(SystemWallpaperItem item);

    // Ends the running download of the entry, if any; its callers get the URL-loading error
    // `cancelled`. Main thread.
    void cancel(const QString& id);

    const QHash<QString, double>& progress() const { return progress_; }
    QVariantMap progressMap() const;
    bool isDownloading(const QString& id) const { return tasks_.contains(id); }

signals:
    void progressChanged();

private:
    std::shared_ptr<DownloadTransfer> start(const SystemWallpaperItem& item);
    void setProgress(const QString& id, double fraction);
    void finish(const QString& id);

    Platform platform_;
    SystemWallpaperCatalog& catalog_;
    DownloadSettings settings_;
    QThreadPool pool_;
    QHash<QString, double> progress_;                         // main thread
    QHash<QString, std::shared_ptr<DownloadTransfer>> tasks_; // main thread
};

} // namespace plindo
