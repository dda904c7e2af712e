#include "catalog/WallpaperDownloadCenter.h"

#include "catalog/DownloadTransfer.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/UrlLoadingError.h"
#include "catalog/VideoPosterFrame.h"
#include "catalog/WallpaperDownloadError.h"
#include "media/MovieCompleteness.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/ToolRunner.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace plindo {

namespace {

constexpr int kMaxConcurrentTransfers = 4;

QString upperUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Names that come from the system's catalog files become file names below the program's own
// folders; one that could climb out of them (a separator, "." or "..") is not used.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0'));
}

Error fileError(const QString& what, const QString& path, const QString& reason) {
    return Error::platform(QStringLiteral("%1 “%2”: %3").arg(what, path, reason));
}

// What a worker needs to fetch one entry; copied to the worker.
struct Job {
    SystemWallpaperItem item;
    SystemWallpaperItem::DownloadInfo info;
    SystemWallpaperCatalog* catalog = nullptr;
    Paths* paths = nullptr;
    ToolRunner* tools = nullptr;
    DownloadSettings settings;
    std::shared_ptr<DownloadCancellation> cancellation;
    std::function<void(double)> onProgress;
};

// Removes a folder and everything in it when the scope ends.
class FolderRemover {
public:
    explicit FolderRemover(QString path) : path_(std::move(path)) {}
    ~FolderRemover() { QDir(path_).removeRecursively(); }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;

private:
    QString path_;
};

// Unpacks the archive with the system's tool and keeps its largest picture as the entry's
// "content.heic". Runs on the worker.
Result<QUrl> extractPrimaryImage(const Job& job, const QString& archive) {
    const QString unpacking =
        job.paths->temporaryDirectory() + QStringLiteral("/plindo-extract-") + upperUuid();
    if (!QDir().mkpath(unpacking))
        return fileError(QStringLiteral("The folder could not be created:"), unpacking,
                         QStringLiteral("permission denied or no space"));
    FolderRemover removeUnpacking(unpacking);

    const Result<ToolOutput> ditto =
        job.tools->run(QStringLiteral("/usr/bin/ditto"),
                       {QStringLiteral("-x"), QStringLiteral("-k"), archive, unpacking});
    if (!ditto)
        return ditto.error();
    if (ditto->status != 0)
        return WallpaperDownloadErrors::extractionFailed(job.item.name);

    QDir pictures(unpacking);
    if (QFileInfo(pictures.filePath(QStringLiteral("AssetData"))).isDir())
        pictures.setPath(pictures.filePath(QStringLiteral("AssetData")));
    // Only real files: a link in a downloaded archive could point anywhere on the disk.
    const QFileInfoList files =
        pictures.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    static const QStringList kPictureExtensions{QStringLiteral("heic"), QStringLiteral("heif"),
                                                QStringLiteral("jpg"), QStringLiteral("png")};
    std::optional<QFileInfo> largest;
    for (const QFileInfo& file : files) {
        if (!kPictureExtensions.contains(file.suffix().toLower()))
            continue;
        if (!largest || file.size() > largest->size())
            largest = file;
    }
    if (!largest)
        return WallpaperDownloadErrors::extractionFailed(job.item.name);

    const QString folder = job.catalog->dynamicDirectory() + QLatin1Char('/') +
                           SystemWallpaperCatalog::sanitized(job.item.name);
    if (!QDir().mkpath(folder))
        return fileError(QStringLiteral("The folder could not be created:"), folder,
                         QStringLiteral("permission denied or no space"));
    const QString content = folder + QStringLiteral("/content.heic");
    AtomicFile::Temporary copy(content);
    if (Result<void> opened = copy.open(); !opened)
        return opened.error();
    QFile::remove(copy.fileName());
    QFile picked(largest->filePath());
    if (!picked.copy(copy.fileName()))
        return fileError(QStringLiteral("The file could not be copied to"), content,
                         picked.errorString());
    if (Result<void> committed = copy.commit(); !committed)
        return committed.error();
    QFile::remove(archive);
    return QUrl::fromLocalFile(content);
}

// Looks at a finished body before anything is kept: the status, the size the catalog gives, and
// for a movie that it opens whole and a frame of it decodes. Runs on the worker.
Result<void> checkBody(const Job& job, const QString& file, int statusCode) {
    if (statusCode < 200 || statusCode > 299)
        return WallpaperDownloadErrors::badResponse(job.item.name, statusCode);
    const qint64 size = QFileInfo(file).size();
    const std::optional<qint64> expected = job.info.expectedSize;
    if (expected && *expected > 0 && size != *expected)
        return WallpaperDownloadErrors::incomplete(job.item.name, size, *expected);
    if (!job.info.isZip &&
        (!MovieCompleteness::isComplete(file) || !VideoPosterFrame::grab(file).has_value()))
        return WallpaperDownloadErrors::unplayable(job.item.name);
    return {};
}

// Fetches the entry's content and puts it in place. Runs on the worker.
Result<QUrl> download(const Job& job) {
    job.catalog->makeDirectories();
    // A movie goes straight to its place (it takes the name only once checked); an archive to a
    // transfer file that is unpacked and removed.
    const QString destination = job.info.isZip
                                    ? job.paths->temporaryDirectory() + QStringLiteral("/plindo-") +
                                          upperUuid() + QStringLiteral("-asset.zip")
                                    : job.catalog->aerialsDirectory() + QLatin1Char('/') +
                                          job.item.id + QStringLiteral(".mov");

    DownloadToFileDelegate delegate(destination, job.onProgress);
    delegate.setCheck(
        [&job](const QString& file, int statusCode) { return checkBody(job, file, statusCode); });
    const Result<DownloadResponse> response =
        delegate.run(job.info.remoteURL, job.settings, job.cancellation.get());
    if (!response)
        return response.error();
    job.onProgress(1.0);

    if (job.info.isZip) {
        Result<QUrl> content = extractPrimaryImage(job, destination);
        // A package that could not be used is of no further use either.
        QFile::remove(destination);
        return content;
    }
    return QUrl::fromLocalFile(destination);
}

} // namespace

WallpaperDownloadCenter::WallpaperDownloadCenter(const Platform& platform,
                                                 SystemWallpaperCatalog& catalog,
                                                 DownloadSettings settings, QObject* parent)
    : QObject(parent), platform_(platform), catalog_(catalog), settings_(std::move(settings)) {
    pool_.setMaxThreadCount(kMaxConcurrentTransfers);
}

WallpaperDownloadCenter::~WallpaperDownloadCenter() {
    for (const auto& transfer : std::as_const(tasks_))
        transfer->cancellation->cancel();
    pool_.waitForDone();
    // Whoever still waits learns that the center is gone.
    const auto pending = std::exchange(tasks_, {});
    for (const auto& transfer : pending) {
        transfer->result = WallpaperDownloadErrors::cancelled();
        emit transfer->finished();
    }
}

QCoro::Task<Result<QUrl>> WallpaperDownloadCenter::ensureDownloaded(SystemWallpaperItem item) {
    if (item.localContentURL)
        co_return *item.localContentURL;
    if (!item.download)
        co_return WallpaperDownloadErrors::noSource(item.name);
    std::shared_ptr<DownloadTransfer> transfer = tasks_.value(item.id);
    if (!transfer)
        transfer = start(item);
    if (!transfer->result)
        co_await qCoro(transfer.get(), &DownloadTransfer::finished);
    // A copy: every caller of a shared transfer gets the same result, and `co_return` of a
    // non-const lvalue would move out of it.
    Result<QUrl> result = *transfer->result;
    co_return result;
}

std::shared_ptr<DownloadTransfer> WallpaperDownloadCenter::start(const SystemWallpaperItem& item) {
    // Deleted later, not at once: the last reference may go while its watcher is signalling.
    std::shared_ptr<DownloadTransfer> transfer(new DownloadTransfer,
                                               [](DownloadTransfer* t) { t->deleteLater(); });
    const QString id = item.id;
    tasks_.insert(id, transfer);

    const QString placeName =
        item.download->isZip ? SystemWallpaperCatalog::sanitized(item.name) : id;
    if (!isPlainFileName(placeName)) {
        // Resolved on the next turn of the event loop, like any other ending.
        QMetaObject::invokeMethod(
            this,
            [this, id, name = item.name] {
                auto it = tasks_.find(id);
                if (it == tasks_.end())
                    return;
                (*it)->result = WallpaperDownloadErrors::noSource(name);
                finish(id);
            },
            Qt::QueuedConnection);
        return transfer;
    }

    Job job;
    job.item = item;
    job.info = *item.download;
    job.catalog = &catalog_;
    job.paths = platform_.paths;
    job.tools = platform_.tools;
    job.settings = settings_;
    job.cancellation = transfer->cancellation;
    // The center outlives every worker (its destructor waits for them), so posting to it is safe;
    // a post that arrives after the center is gone is dropped with it.
    job.onProgress = [this, id](double fraction) {
        QMetaObject::invokeMethod(
            this, [this, id, fraction] { setProgress(id, fraction); }, Qt::QueuedConnection);
    };

    DownloadTransfer* raw = transfer.get();
    connect(&raw->watcher, &QFutureWatcherBase::finished, this, [this, id, raw] {
        raw->result = raw->watcher.result();
        finish(id);
    });
    raw->watcher.setFuture(
        QtConcurrent::run(&pool_, [job = std::move(job)] { return download(job); }));
    return transfer;
}

void WallpaperDownloadCenter::cancel(const QString& id) {
    if (auto transfer = tasks_.value(id))
        transfer->cancellation->cancel();
}

void WallpaperDownloadCenter::setProgress(const QString& id, double fraction) {
    // A report that arrives after its download ended would bring back a finished entry.
    if (!tasks_.contains(id))
        return;
    auto it = progress_.find(id);
    if (it != progress_.end() && *it == fraction)
        return; // the final 1.0 may repeat the transfer's last report
    progress_.insert(id, fraction);
    emit progressChanged();
}

void WallpaperDownloadCenter::finish(const QString& id) {
    std::shared_ptr<DownloadTransfer> transfer = tasks_.take(id);
    if (progress_.remove(id))
        emit progressChanged();
    catalog_.invalidateCatalogCache();
    if (transfer)
        emit transfer->finished();
}

QVariantMap WallpaperDownloadCenter::progressMap() const {
    QVariantMap map;
    for (auto it = progress_.cbegin(); it != progress_.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace plindo
