/*
 * Fetches a user-named aerial manifest into a cache folder and lists its aerials through an
 * AerialScanner built over that folder. The cache is a pair of files: entries.json and "source",
 * which holds the encoded address the manifest came from. A listing fetches only when that pair
 * does not match the current address, and at most one fetch runs at a time. A failure is
 * remembered by address and time so that retries are delayed.
 */
#include "catalog/RemoteAerialCatalog.h"

#include "catalog/AerialManifest.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace plindo {

namespace {

// Returns empty for a missing file or one larger than limit; callers treat empty as absent.
QByteArray readAll(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.read(limit);
}

} // namespace

RemoteAerialCatalog::RemoteAerialCatalog(const CatalogFolders& folders,
                                         const SystemInfo& systemInfo, const UserDefaults& defaults,
                                         const Clock& clock, QString cacheFolder,
                                         DownloadSettings settings, qint64 manifestSizeLimit)
    : defaults_(defaults), clock_(clock), cacheFolder_(std::move(cacheFolder)),
      settings_(std::move(settings)), manifestSizeLimit_(manifestSizeLimit),
      scanner_(folders, systemInfo, QStringList{cacheFolder_}) {}

std::optional<QUrl> RemoteAerialCatalog::catalogURL() const {
    const QString text = defaults_.string(catalogURLKey).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // Only an address of its own: never a plain-text fetch, never a file of this machine.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void RemoteAerialCatalog::cancel() const {
    QMutexLocker lock(&fetchLock_);
    if (running_)
        running_->cancel();
}

bool RemoteAerialCatalog::fetched(const QUrl& url) const {
    const QString manifest = cacheFolder_ + QStringLiteral("/entries.json");
    const QString source = cacheFolder_ + QStringLiteral("/source");
    const QByteArray address = url.toEncoded();
    std::shared_ptr<DownloadCancellation> cancellation;
    {
        QMutexLocker lock(&fetchLock_);
        // Both files must exist and the source must match byte for byte; a fetch for another
        // address removes both first.
        if (QFileInfo(manifest).isFile() && readAll(source, 4096) == address)
            return true;
        const QDateTime now = clock_.now();
        // For example, if a fetch of the same address failed at 12:00:00 and the catalog is asked
        // at 12:03:20, then 200 s < 300 s, so the listing is empty and no fetch is tried.
        if (running_ || (address == failedAddress_ && failedAt_.secsTo(now) < retryInterval))
            return false;
        // Until this fetch succeeds, it counts as failed.
        failedAddress_ = address;
        failedAt_ = now;
        // Another address's copy must not stand in for this one while the fetch runs or if it
        // fails.
        QFile::remove(manifest);
        QFile::remove(source);
        QDir().mkpath(cacheFolder_);
        // Held as a shared pointer so cancel() can reach it through running_ while this call keeps
        // its own reference for after running_ is reset.
        running_ = cancellation = std::make_shared<DownloadCancellation>();
    }
    DownloadToFileDelegate delegate(manifest, [](double) {});
    delegate.setSizeLimit(manifestSizeLimit_);
    delegate.setDeadline(settings_.smallFileDeadline);
    // Rejects a non-2xx status, an empty body or a manifest that does not parse, so only a usable
    // manifest stays in the cache.
    delegate.setCheck([this](const QString& file, int statusCode) -> Result<void> {
        const QByteArray bytes = readAll(file, manifestSizeLimit_);
        if (statusCode < 200 || statusCode > 299 || bytes.isEmpty() ||
            !AerialManifest::parse(bytes, SystemWallpaperCatalog::plindoAerialCategoryID()))
            return Error::platform(QStringLiteral("The aerial catalog could not be read."));
        return {};
    });
    // Runs with the lock released, so cancel() and other listings are not held up by the network.
    const bool arrived = delegate.run(url, settings_, cancellation.get()).ok();
    QMutexLocker lock(&fetchLock_);
    running_.reset();
    if (!arrived) {
        // A fetch called off (a window closing, quit) says nothing about the server.
        if (cancellation->isCancelled())
            failedAddress_.clear();
        return false;
    }
    // The source file is written after the manifest has arrived. If writing it fails, the manifest
    // is removed, so no mismatched pair is left behind.
    if (!AtomicFile::write(source, address)) {
        QFile::remove(manifest);
        return false;
    }
    failedAddress_.clear();
    return true;
}

QList<SystemWallpaperItem> RemoteAerialCatalog::items() const {
    const std::optional<QUrl> url = catalogURL();
    if (!url || !fetched(*url))
        return {};
    // The scanner was built over cacheFolder_, where the manifest now lies.
    return scanner_.items();
}

} // namespace plindo
