#pragma once

#include "live/AerialFolders.h"
#include "live/LiveLockScreen.h"
#include "live/RegisteredAerial.h"
#include "platform/Platform.h"
#include "platform/Result.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>

namespace plindo {

// Turns a video into an aerial of the system wallpaper agent (macOS 26 and later): copies it into
// the agent's aerial video folder under an asset ID, lists it in the agent's aerial manifest,
// records it in the "PlindoLiveAerialRegistry" defaults key, selects it in the agent's store,
// restarts the agent's processes and re-encodes the copy in the background into a temporally
// scalable movie. One instance, made by the composition root on the main thread.
//
// Threads: the registration operations run on whatever thread calls them (the coroutines move them
// to the global thread pool). Background re-encodes run on `upgradePool_` at low priority; their
// last step (re-activating the aerial) runs on the main thread because it asks the switcher.
// `upgradesInFlight_` is guarded by `upgradeLock_`; each read-modify-write cycle of the registry,
// the manifest and the store is serialized by its own lock so that a foreground registration and a
// background upgrade never drop each other's change.
class LiveWallpaperManager : public QObject, public LiveLockScreen {
    Q_OBJECT
public:
    static constexpr const char* subcategoryID = "KA000000-0000-4000-8000-000000000002";
    static constexpr const char* registryKey = "PlindoLiveAerialRegistry";

    // The re-encoder the background upgrade uses. The app passes `TemporalTranscoder`'s operations
    // (`temporalTranscoder()`); tests pass their own.
    struct Transcoder {
        // Writes `output` from `input`; stops and fails once `*cancel` becomes true.
        std::function<Result<void>(const QString& input, const QString& output,
                                   const std::atomic_bool* cancel)>
            transcode;
        std::function<bool(const QString& path)> hasTemporalScalability;
    };
    static Transcoder temporalTranscoder();

    LiveWallpaperManager(const Platform& platform, const AerialFolders& folders,
                         Transcoder transcoder = temporalTranscoder(), QObject* parent = nullptr);
    // Cancels the background re-encodes and waits for them; an installed copy is never left
    // half-replaced.
    ~LiveWallpaperManager() override;

    // The switcher, which is made after this manager. Main thread only.
    void setSwitcher(SwitcherAccess* switcher) { switcher_ = switcher; }

    bool isSupported() const;

    QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                std::optional<QString> name) override;
    QCoro::Task<Result<std::optional<QUrl>>> reactivateAerial(QUrl url) override;

    // The same two operations, blocking the calling thread.
    Result<QString> setLiveLockScreenNow(const QString& videoPath,
                                         const std::optional<QString>& name);
    Result<std::optional<QString>> reactivateAerialNow(const QString& videoPath);

    // Selects the aerial in the store and restarts the agent.
    void activateAerial(const QString& assetID);

    // The standardized path when `path` lies in the agent's aerial video folder (plain text prefix
    // test), else nothing.
    std::optional<QString> systemAerialURL(const QString& path) const;
    // Whether the path lies in the aerial video folder, the downloaded-aerials folder or the
    // system idle-asset folder.
    bool isAppleAerial(const QString& path) const;
    // The file stem upper-cased when it is a UUID, else a fresh upper-case UUID.
    static QString aerialAssetID(const QString& path);
    QString useExistingRegistration(const RegisteredAerial& registration);
    // A PNG of at most 640 × 640 from the frame at 1.0 s; failures leave no file.
    static void generateThumbnail(const QString& videoPath, const QString& thumbnailPath);
    // Starts the background re-encode of `aerialPath` from `sourcePath` unless one runs for the ID.
    void upgradeInBackgroundIfNeeded(const QString& assetID, const QString& sourcePath,
                                     const QString& aerialPath);
    // Blocks until every background re-encode has ended (tests, quit).
    void waitForUpgrades();
    // Stops every background re-encode and waits for it; used at quit.
    void cancelUpgrades();

    // The aerial manifest and the registry.
    void insertIntoManifest(const QString& assetID, const QString& videoPath,
                            const QString& thumbnailPath, const std::optional<QString>& name);
    bool manifestContainsAsset(const QString& assetID) const;
    void rememberRegistration(const QString& sourcePath, const QString& assetID,
                              const std::optional<QString>& name);
    std::optional<RegisteredAerial> registeredRegistration(const QString& sourcePath) const;
    std::optional<QString> registeredName(const QString& assetID) const;
    std::optional<QString> recoverableSource(const QString& assetID) const;

    // The wallpaper store and the agent's processes.
    void writeStoreActivation(const QString& assetID);
    void restartWallpaperServices();
    // Writes through a sibling ".tmp" file that then replaces the destination; failures are logged
    // ("Plindo: failed to write <path>: <error>") and never reported.
    static void writeAtomically(const QByteArray& data, const QString& path);

    // The agent's places, as real file-system paths.
    QString aerialsRoot() const;
    QString aerialVideoFolder() const;
    QString aerialThumbnailFolder() const;
    QString aerialManifestPath() const;
    QString storePath() const;
    QString aerialCacheFolder() const;
    QString idleAssetFolder() const;
    QString downloadedAerialsFolder() const;

private:
    std::optional<QString> firstRegistryValue(const QString& assetID, QString* key) const;
    void finishUpgrade(const QString& assetID, const QString& aerialPath, bool activate);
    void dropInFlight(const QString& assetID);

    Platform platform_;
    QString downloadedAerials_;
    QString catalogAerialVideos_;
    Transcoder transcoder_;
    SwitcherAccess* switcher_ = nullptr; // main thread only

    QMutex upgradeLock_;
    QSet<QString> upgradesInFlight_; // guarded by upgradeLock_
    std::atomic_bool cancelUpgrades_{false};
    QThreadPool upgradePool_;

    mutable QMutex registryLock_;
    mutable QMutex manifestLock_;
    QMutex storeLock_;
};

} // namespace plindo
