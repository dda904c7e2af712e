#pragma once

#include "catalog/WallpaperDownloadError.h"
#include "ui/BrowserBackend.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <memory>

namespace plindo::test {

// The catalog, downloads and switcher as the browser sees them. Downloads of entries not on disk
// wait until the test finishes them; a finished download marks the entry as on disk in the
// listing. Applies finish at once with `applyResult` and, on success, save the side as the switcher
// does. Every call is recorded.
class FakeBrowserBackend : public BrowserBackend {
public:
    struct Download {
        SystemWallpaperItem item;
        std::shared_ptr<QPromise<Result<QUrl>>> promise;
        bool finished = false;
    };
    struct Apply {
        std::optional<DesktopSource> desktop;
        std::optional<LoginSource> login;
    };

    explicit FakeBrowserBackend(QString root = QDir::tempPath() + QStringLiteral("/fake-catalog"))
        : root_(std::move(root)) {}

    QList<SystemWallpaperItem> items(bool forceRefresh) override {
        QMutexLocker hold(&gate);
        QMutexLocker lock(&mutex_);
        ++listings;
        if (forceRefresh)
            ++forcedListings;
        return listing;
    }
    QHash<QString, double> downloadProgress() const override { return progress; }

    QCoro::Task<Result<QUrl>> ensureDownloaded(SystemWallpaperItem item) override {
        if (item.localContentURL)
            co_return *item.localContentURL;
        auto promise = std::make_shared<QPromise<Result<QUrl>>>();
        promise->start();
        QFuture<Result<QUrl>> future = promise->future();
        downloads.append({item, promise});
        Result<QUrl> result = co_await future;
        co_return result;
    }

    // Reports progress of the download of `id`, as the download center does.
    void setProgress(const QString& id, double fraction) {
        progress.insert(id, fraction);
        emit downloadProgressChanged();
    }
    // Ends download `index`: success puts the file in the listing.
    void finishDownload(int index, std::optional<Error> error = std::nullopt) {
        Download& download = downloads[index];
        download.finished = true;
        progress.remove(download.item.id);
        emit downloadProgressChanged();
        if (error) {
            download.promise->addResult(Result<QUrl>(*error));
        } else {
            const QUrl file = QUrl::fromLocalFile(aerialsDirectory() + QLatin1Char('/') +
                                                  download.item.id + QStringLiteral(".mov"));
            for (SystemWallpaperItem& item : listing)
                if (item.id == download.item.id)
                    item.localContentURL = file;
            download.promise->addResult(Result<QUrl>(file));
        }
        download.promise->finish();
    }

    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override {
        posterRequests.append({video, preferredID});
        if (!postersWork)
            co_return std::nullopt;
        co_return QUrl::fromLocalFile(posterFile(preferredID));
    }
    QString posterFile(const QString& preferredID) const override {
        return postersDirectory() + QLatin1Char('/') + preferredID + QStringLiteral("-poster.png");
    }
    QStringList catalogOwnedDirectories() const override {
        return {postersDirectory(), aerialsDirectory(), root_ + QStringLiteral("/Dynamic"),
                agentVideosDirectory()};
    }
    QString postersDirectory() const { return root_ + QStringLiteral("/Posters"); }
    QString aerialsDirectory() const { return root_ + QStringLiteral("/Aerials"); }
    QString agentVideosDirectory() const { return root_ + QStringLiteral("/agent/videos"); }

    std::optional<QUrl> savedDesktopURL() const override { return savedDesktop; }
    std::optional<QUrl> savedLoginURL() const override { return savedLogin; }
    QCoro::Task<Result<void>> applyAndArm(std::optional<DesktopSource> desktop,
                                          std::optional<LoginSource> login) override {
        applies.append({desktop, login});
        if (applyResult) {
            if (desktop)
                savedDesktop = desktop->url();
            if (login)
                savedLogin = login->url();
        }
        co_return applyResult;
    }
    void reassertMainWindowIfVisible() override { ++reasserts; }
    void postStateChanged() override { ++stateChangedPosts; }

    QList<SystemWallpaperItem> listing;
    QMutex gate; // a test holding it keeps every listing waiting, as a slow scan does
    QHash<QString, double> progress;
    QList<Download> downloads;
    QList<Apply> applies;
    QList<std::pair<QUrl, QString>> posterRequests;
    std::optional<QUrl> savedDesktop;
    std::optional<QUrl> savedLogin;
    Result<void> applyResult;
    bool postersWork = true;
    int listings = 0;
    int forcedListings = 0;
    int reasserts = 0;
    int stateChangedPosts = 0;

private:
    QString root_;
    mutable QMutex mutex_;
};

} // namespace plindo::test
