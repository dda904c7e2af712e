#pragma once

#include "live/AerialActivator.h"
#include "live/AerialFolders.h"
#include "live/AerialManifestFile.h"
#include "live/AerialPlaces.h"
#include "live/AerialRegistration.h"
#include "live/AerialRegistry.h"
#include "live/AerialThumbnails.h"
#include "live/AerialUpgrades.h"
#include "live/SwitcherAccess.h"
#include "platform/LiveLockScreen.h"
#include "platform/Platform.h"
#include "platform/Result.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// Turns a video into an aerial of the system wallpaper agent (macOS 26 and later) and activates
// it; the front door of the live lock screen. The work is done by its parts: `AerialPlaces` (the
// agent's folders and file names), `AerialRegistration` (the flow), `AerialThumbnails`,
// `AerialManifestFile`, `AerialRegistry`, `AerialActivator` (store selection and agent restart)
// and `AerialUpgrades` (background re-encodes). One instance, made by the composition root.
//
// Threads: made, used and destroyed on the main thread; the coroutines run the flow on the global
// thread pool; the upgrade's last step (asking the switcher) runs on the main thread.
class LiveWallpaperManager : public LiveLockScreen {
public:
    using Transcoder = AerialUpgrades::Transcoder;

    LiveWallpaperManager(const Platform& platform, const AerialFolders& folders,
                         Transcoder transcoder = AerialUpgrades::temporalTranscoder());
    // Cancels the background re-encodes and waits for them.
    ~LiveWallpaperManager() override = default;

    // The switcher, which is made after this manager. Main thread only.
    void setSwitcher(SwitcherAccess* switcher) { switcher_ = switcher; }

    bool isSupported() const { return registration_.isSupported(); }

    QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                std::optional<QString> name) override;
    QCoro::Task<Result<std::optional<QUrl>>> reactivateAerial(QUrl url) override;

    // The same two operations, blocking the calling thread.
    Result<QString> setLiveLockScreenNow(const QString& videoPath,
                                         const std::optional<QString>& name) {
        return registration_.setLiveLockScreenNow(videoPath, name);
    }
    Result<std::optional<QString>> reactivateAerialNow(const QString& videoPath) {
        return registration_.reactivateAerialNow(videoPath);
    }

    // Selects the aerial in the store and restarts the agent.
    void activateAerial(const QString& assetID) { activator_.activateAerial(assetID); }

    // Blocks until every background re-encode has ended (tests, quit).
    void waitForUpgrades() { upgrades_.waitForUpgrades(); }

private:
    // After an upgrade: activates the aerial again when it is still the unpaused lock-screen
    // choice, and has the switcher look at the displays soon.
    void upgraded(const QString& assetID, const QString& aerialPath);

    SwitcherAccess* switcher_ = nullptr; // main thread only
    const AerialPlaces places_;
    const AerialThumbnails thumbnails_{places_};
    AerialManifestFile manifest_{places_.aerialManifestPath()};
    AerialRegistry registry_;
    AerialActivator activator_;
    AerialUpgrades upgrades_; // destroyed before the parts its re-encodes use
    AerialRegistration registration_;
};

} // namespace plindo
