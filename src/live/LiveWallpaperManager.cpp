#include "live/LiveWallpaperManager.h"

#include "live/AerialManifestWriter.h"
#include "live/AerialRegistryEntry.h"
#include "live/LiveWallpaperError.h"
#include "live/TemporalTranscoder.h"
#include "live/VideoProbe.h"
#include "live/WallpaperStoreActivation.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <system_error>

namespace plindo {

namespace {

const QStringList agentProcessNames{
    QStringLiteral("Wallpaper"),
    QStringLiteral("WallpaperAgent"),
    QStringLiteral("WallpaperAerialsExtension"),
    QStringLiteral("WallpaperImageExtension"),
    QStringLiteral("WallpaperLegacyExtension"),
};

QString standardized(const QString& path) {
    return QDir::cleanPath(path);
}

QString fileStem(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(path);
}

// The UUID a text names in its plain 8-4-4-4-12 form (either case), else nothing.
std::optional<QUuid> parseUuid(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

QString freshAssetID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Result<void> makeFolder(const QString& path) {
    if (QDir().mkpath(path))
        return {};
    return Error::platform(QStringLiteral("The folder “%1” couldn’t be created.").arg(path));
}

Result<void> copyFile(const QString& from, const QString& to) {
    QFile source(from);
    // QFile::copy writes through a temporary file in the target folder, so a failed copy leaves
    // nothing at `to`.
    if (source.copy(to))
        return {};
    return Error::platform(
        QStringLiteral("“%1” couldn’t be copied to “%2”: %3").arg(from, to, source.errorString()));
}

// Size and modification time of a file, with the registry's fallbacks when they can't be read.
std::pair<qint64, double> sourceAttributes(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {-1, -1.0};
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    const double seconds =
        modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : -1.0;
    return {info.size(), seconds};
}

} // namespace

LiveWallpaperManager::Transcoder LiveWallpaperManager::temporalTranscoder() {
    return Transcoder{
        [](const QString& input, const QString& output, const std::atomic_bool* cancel) {
            return TemporalTranscoder::transcode(input, output, {}, cancel);
        },
        [](const QString& path) { return TemporalTranscoder::hasTemporalScalability(path); },
    };
}

LiveWallpaperManager::LiveWallpaperManager(const Platform& platform, const AerialFolders& folders,
                                           Transcoder transcoder, QObject* parent)
    : QObject(parent), platform_(platform), downloadedAerials_(folders.downloadedAerials),
      catalogAerialVideos_(folders.systemAerialVideos), transcoder_(std::move(transcoder)) {
    upgradePool_.setThreadPriority(QThread::LowPriority);
}

LiveWallpaperManager::~LiveWallpaperManager() {
    cancelUpgrades();
}

void LiveWallpaperManager::cancelUpgrades() {
    cancelUpgrades_ = true;
    upgradePool_.waitForDone();
}

void LiveWallpaperManager::waitForUpgrades() {
    upgradePool_.waitForDone();
}

bool LiveWallpaperManager::isSupported() const {
    return platform_.systemInfo->operatingSystemVersion().majorVersion > 25;
}

// MARK: places

QString LiveWallpaperManager::aerialsRoot() const {
    return platform_.paths->home(
        QStringLiteral("Library/Application Support/com.apple.wallpaper/aerials"));
}
QString LiveWallpaperManager::aerialVideoFolder() const {
    return aerialsRoot() + QStringLiteral("/videos");
}
QString LiveWallpaperManager::aerialThumbnailFolder() const {
    return aerialsRoot() + QStringLiteral("/thumbnails");
}
QString LiveWallpaperManager::aerialManifestPath() const {
    return aerialsRoot() + QStringLiteral("/manifest/entries.json");
}
QString LiveWallpaperManager::storePath() const {
    return platform_.paths->home(
        QStringLiteral("Library/Application Support/com.apple.wallpaper/Store/Index.plist"));
}
QString LiveWallpaperManager::aerialCacheFolder() const {
    return platform_.paths->home(QStringLiteral(
        "Library/Containers/com.apple.wallpaper.agent/Data/Library/Caches/"
        "com.apple.wallpaper.caches/extension-com.apple.wallpaper.extension.aerials"));
}
QString LiveWallpaperManager::idleAssetFolder() const {
    return platform_.paths->system(
        QStringLiteral("/Library/Application Support/com.apple.idleassetsd"));
}
QString LiveWallpaperManager::downloadedAerialsFolder() const {
    return downloadedAerials_;
}

// MARK: registration

QCoro::Task<Result<QUrl>> LiveWallpaperManager::setLiveLockScreen(QUrl videoURL,
                                                                  std::optional<QString> name) {
    // The future is made outside the co_await expression: g++ 12 destroys temporaries inside one
    // twice, which would release the captured strings once too often.
    QFuture<Result<QString>> work = QtConcurrent::run(
        [this, path = videoURL.toLocalFile(), name] { return setLiveLockScreenNow(path, name); });
    Result<QString> result = co_await work;
    if (!result)
        co_return result.error();
    co_return QUrl::fromLocalFile(result.value());
}

QCoro::Task<Result<std::optional<QUrl>>> LiveWallpaperManager::reactivateAerial(QUrl url) {
    QFuture<Result<std::optional<QString>>> work =
        QtConcurrent::run([this, path = url.toLocalFile()] { return reactivateAerialNow(path); });
    Result<std::optional<QString>> result = co_await work;
    if (!result)
        co_return result.error();
    if (!result.value())
        co_return std::optional<QUrl>();
    co_return std::optional<QUrl>(QUrl::fromLocalFile(*result.value()));
}

Result<QString> LiveWallpaperManager::setLiveLockScreenNow(const QString& videoPath,
                                                           const std::optional<QString>& name) {
    if (!isSupported())
        return Error::of(LiveWallpaperError::requiresTahoe);
    if (videoPath.isEmpty() || !fileExists(videoPath))
        return Error::of(LiveWallpaperError::fileMissing);
    for (const QString& folder : {aerialVideoFolder(), aerialThumbnailFolder()}) {
        if (Result<void> made = makeFolder(folder); !made)
            return made.error();
    }

    if (const std::optional<QString> inFolder = systemAerialURL(videoPath)) {
        activateAerial(fileStem(*inFolder));
        return *inFolder;
    }

    if (isAppleAerial(videoPath)) {
        const QString assetID = aerialAssetID(videoPath);
        const QString target =
            aerialVideoFolder() + QLatin1Char('/') + assetID + QStringLiteral(".mov");
        if (!fileExists(target)) {
            if (Result<void> copied = copyFile(videoPath, target); !copied)
                return copied.error();
        }
        activateAerial(assetID);
        return target;
    }

    const QString assetID = freshAssetID();
    const QString copy = aerialVideoFolder() + QLatin1Char('/') + assetID + QStringLiteral(".mov");
    const QString thumbnail =
        aerialThumbnailFolder() + QLatin1Char('/') + assetID + QStringLiteral(".png");

    if (const std::optional<RegisteredAerial> registration = registeredRegistration(videoPath)) {
        const QString aerial = useExistingRegistration(*registration);
        upgradeInBackgroundIfNeeded(registration->assetID, videoPath, aerial);
        return aerial;
    }

    if (!VideoProbe::isPlayable(videoPath))
        return Error::of(LiveWallpaperError::unplayable);
    if (Result<void> copied = copyFile(videoPath, copy); !copied)
        return copied.error();
    generateThumbnail(videoPath, thumbnail);
    insertIntoManifest(assetID, copy, thumbnail, name);
    rememberRegistration(videoPath, assetID, name);
    activateAerial(assetID);
    upgradeInBackgroundIfNeeded(assetID, videoPath, copy);
    return copy;
}

Result<std::optional<QString>> LiveWallpaperManager::reactivateAerialNow(const QString& videoPath) {
    if (!isSupported())
        return std::optional<QString>();
    const std::optional<QString> aerial = systemAerialURL(videoPath);
    if (!aerial)
        return std::optional<QString>();
    const QString assetID = fileStem(*aerial);
    if (!parseUuid(assetID))
        return std::optional<QString>();

    if (fileExists(*aerial)) {
        if (const std::optional<QString> source = recoverableSource(assetID))
            upgradeInBackgroundIfNeeded(assetID, *source, *aerial);
        if (!manifestContainsAsset(assetID)) {
            if (Result<void> made = makeFolder(aerialThumbnailFolder()); !made)
                return made.error();
            const QString thumbnail =
                aerialThumbnailFolder() + QLatin1Char('/') + assetID + QStringLiteral(".png");
            if (!fileExists(thumbnail))
                generateThumbnail(*aerial, thumbnail);
            insertIntoManifest(assetID, *aerial, thumbnail, registeredName(assetID));
        }
        activateAerial(assetID);
        return std::optional<QString>(*aerial);
    }

    const std::optional<QString> source = recoverableSource(assetID);
    if (!source)
        return std::optional<QString>();
    Result<QString> registered = setLiveLockScreenNow(*source, std::nullopt);
    if (!registered)
        return registered.error();
    return std::optional<QString>(registered.value());
}

void LiveWallpaperManager::activateAerial(const QString& assetID) {
    writeStoreActivation(assetID);
    restartWallpaperServices();
}

std::optional<QString> LiveWallpaperManager::systemAerialURL(const QString& path) const {
    const QString candidate = standardized(path);
    if (candidate.startsWith(standardized(aerialVideoFolder())))
        return candidate;
    return std::nullopt;
}

bool LiveWallpaperManager::isAppleAerial(const QString& path) const {
    const QString candidate = standardized(path);
    for (const QString& folder :
         {aerialVideoFolder(), catalogAerialVideos_, downloadedAerials_, idleAssetFolder()}) {
        if (!folder.isEmpty() && candidate.startsWith(standardized(folder)))
            return true;
    }
    return false;
}

QString LiveWallpaperManager::aerialAssetID(const QString& path) {
    const std::optional<QUuid> uuid = parseUuid(fileStem(path));
    if (!uuid)
        return freshAssetID();
    return uuid->toString(QUuid::WithoutBraces).toUpper();
}

QString LiveWallpaperManager::useExistingRegistration(const RegisteredAerial& registration) {
    const QString thumbnail =
        aerialThumbnailFolder() + QLatin1Char('/') + registration.assetID + QStringLiteral(".png");
    if (!fileExists(thumbnail))
        generateThumbnail(registration.videoPath, thumbnail);
    insertIntoManifest(registration.assetID, registration.videoPath, thumbnail, registration.name);
    activateAerial(registration.assetID);
    return registration.videoPath;
}

void LiveWallpaperManager::generateThumbnail(const QString& videoPath,
                                             const QString& thumbnailPath) {
    const std::optional<QImage> frame = VideoProbe::frame(videoPath, 1.0, QSize(640, 640));
    if (!frame)
        return;
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && frame->save(&buffer, "PNG"))
        (void)AtomicFile::write(thumbnailPath, png);
}

// MARK: background upgrade

void LiveWallpaperManager::upgradeInBackgroundIfNeeded(const QString& assetID,
                                                       const QString& sourcePath,
                                                       const QString& aerialPath) {
    {
        QMutexLocker lock(&upgradeLock_);
        if (upgradesInFlight_.contains(assetID))
            return;
        upgradesInFlight_.insert(assetID);
    }
    upgradePool_.start([this, assetID, sourcePath, aerialPath] {
        if (cancelUpgrades_ || transcoder_.hasTemporalScalability(aerialPath)) {
            dropInFlight(assetID);
            return;
        }
        // The upgraded movie replaces the active one only once it is whole and on disk.
        AtomicFile::Temporary output(aerialPath);
        Result<void> outcome = output.open();
        if (outcome)
            outcome = transcoder_.transcode(sourcePath, output.fileName(), &cancelUpgrades_);
        if (outcome)
            outcome = output.commit();
        if (!outcome) {
            output.discard();
            if (!cancelUpgrades_)
                qWarning().noquote()
                    << QStringLiteral("Plindo: background transcode of ") + sourcePath +
                           QStringLiteral(" for aerial ") + assetID +
                           QStringLiteral(" failed; the untranscoded copy stays active "
                                          "and may pause after the first unlock: ") +
                           outcome.error().localizedDescription();
            dropInFlight(assetID);
            return;
        }
        rememberRegistration(sourcePath, assetID, registeredName(assetID));
        // The switcher is asked on the main thread; the context drops the call if the manager is
        // gone by then.
        QMetaObject::invokeMethod(
            this, [this, assetID, aerialPath] { finishUpgrade(assetID, aerialPath, true); },
            Qt::QueuedConnection);
    });
}

void LiveWallpaperManager::finishUpgrade(const QString& assetID, const QString& aerialPath,
                                         bool activate) {
    if (activate && switcher_ != nullptr && !switcher_->isPaused()) {
        const std::optional<QUrl> saved = switcher_->savedLoginVideoURL();
        if (saved && standardized(saved->toLocalFile()) == standardized(aerialPath)) {
            activateAerial(assetID);
            switcher_->scheduleCatchUpSweeps();
        }
    }
    dropInFlight(assetID);
}

void LiveWallpaperManager::dropInFlight(const QString& assetID) {
    QMutexLocker lock(&upgradeLock_);
    upgradesInFlight_.remove(assetID);
}

// MARK: manifest and registry

void LiveWallpaperManager::insertIntoManifest(const QString& assetID, const QString& videoPath,
                                              const QString& thumbnailPath,
                                              const std::optional<QString>& name) {
    const AerialManifestWriter::Asset asset{assetID, videoPath, thumbnailPath,
                                            name.value_or(fileStem(videoPath))};
    QMutexLocker lock(&manifestLock_);
    QFile file(aerialManifestPath());
    QByteArray existing;
    if (file.open(QIODevice::ReadOnly))
        existing = file.read(AerialManifestWriter::maximumFileSize + 1);
    if (existing.size() > AerialManifestWriter::maximumFileSize)
        existing.clear();
    const std::optional<QByteArray> updated = AerialManifestWriter::inserted(existing, asset);
    if (updated)
        writeAtomically(*updated, aerialManifestPath());
}

bool LiveWallpaperManager::manifestContainsAsset(const QString& assetID) const {
    QMutexLocker lock(&manifestLock_);
    QFile file(aerialManifestPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > AerialManifestWriter::maximumFileSize)
        return false;
    return AerialManifestWriter::containsAsset(file.readAll(), assetID);
}

void LiveWallpaperManager::rememberRegistration(const QString& sourcePath, const QString& assetID,
                                                const std::optional<QString>& name) {
    const auto [size, time] = sourceAttributes(sourcePath);
    const AerialRegistryEntry entry{assetID, size, time, name.value_or(fileStem(sourcePath))};
    const QString key = QString::fromLatin1(registryKey);
    QMutexLocker lock(&registryLock_);
    StringDictionary registry = platform_.defaults->dictionary(key).value_or(StringDictionary{});
    registry.insert(sourcePath, entry.encoded());
    platform_.defaults->setDictionary(key, registry);
}

std::optional<RegisteredAerial>
LiveWallpaperManager::registeredRegistration(const QString& sourcePath) const {
    if (!fileExists(sourcePath))
        return std::nullopt;
    std::optional<StringDictionary> registry;
    {
        QMutexLocker lock(&registryLock_);
        registry = platform_.defaults->dictionary(QString::fromLatin1(registryKey));
    }
    if (!registry || !registry->contains(sourcePath))
        return std::nullopt;
    const std::optional<AerialRegistryEntry> entry =
        AerialRegistryEntry::decode(registry->value(sourcePath));
    if (!entry)
        return std::nullopt;
    const QFileInfo info(sourcePath);
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    if (!info.exists() || info.size() != entry->size || !modified.isValid())
        return std::nullopt;
    const double seconds = double(modified.toMSecsSinceEpoch()) / 1000.0;
    if (!(std::abs(seconds - entry->modificationTime) < 1.0))
        return std::nullopt;
    const QString video =
        aerialVideoFolder() + QLatin1Char('/') + entry->assetID + QStringLiteral(".mov");
    if (!fileExists(video))
        return std::nullopt;
    return RegisteredAerial{entry->assetID, video, entry->name};
}

std::optional<QString> LiveWallpaperManager::firstRegistryValue(const QString& assetID,
                                                                QString* key) const {
    std::optional<StringDictionary> registry;
    {
        QMutexLocker lock(&registryLock_);
        registry = platform_.defaults->dictionary(QString::fromLatin1(registryKey));
    }
    if (!registry)
        return std::nullopt;
    const QString prefix = assetID + QLatin1Char('|');
    for (auto it = registry->cbegin(); it != registry->cend(); ++it) {
        if (it.value().startsWith(prefix)) {
            if (key != nullptr)
                *key = it.key();
            return it.value();
        }
    }
    return std::nullopt;
}

std::optional<QString> LiveWallpaperManager::registeredName(const QString& assetID) const {
    const std::optional<QString> value = firstRegistryValue(assetID, nullptr);
    if (!value)
        return std::nullopt;
    const QStringList pieces = AerialRegistryEntry::split(*value);
    if (pieces.size() != 4)
        return std::nullopt;
    return pieces[3];
}

std::optional<QString> LiveWallpaperManager::recoverableSource(const QString& assetID) const {
    QString key;
    if (firstRegistryValue(assetID, &key) && fileExists(key))
        return key;
    const QString downloaded =
        downloadedAerials_ + QLatin1Char('/') + assetID + QStringLiteral(".mov");
    if (fileExists(downloaded))
        return downloaded;
    return std::nullopt;
}

// MARK: store and agent

void LiveWallpaperManager::writeStoreActivation(const QString& assetID) {
    QMutexLocker lock(&storeLock_);
    QFile file(storePath());
    QByteArray existing;
    if (file.open(QIODevice::ReadOnly))
        existing = file.readAll();
    const std::optional<QByteArray> store =
        WallpaperStoreActivation::activated(existing, assetID, platform_.clock->now());
    if (store)
        writeAtomically(*store, storePath());
}

void LiveWallpaperManager::restartWallpaperServices() {
    const QDir cache(aerialCacheFolder());
    if (cache.exists() && cache.isReadable()) {
        const QStringList names =
            cache.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (name.endsWith(QStringLiteral(".bmp")))
                QFile::remove(cache.filePath(name));
        }
        (void)AtomicFile::write(cache.filePath(QStringLiteral("cacheVersion.db")),
                                QByteArrayLiteral(R"({"version":0})"));
    }
    for (const QString& process : agentProcessNames)
        platform_.tools->start(QStringLiteral("/usr/bin/killall"), {process});
}

void LiveWallpaperManager::writeAtomically(const QByteArray& data, const QString& path) {
    const Result<void> written = AtomicFile::write(path, data);
    if (!written)
        qWarning().noquote() << QStringLiteral("Plindo: failed to write ") + path +
                                    QStringLiteral(": ") + written.error().localizedDescription();
}

} // namespace plindo
