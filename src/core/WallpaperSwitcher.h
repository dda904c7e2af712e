#pragma once

#include "core/DesktopCanvas.h"
#include "core/DesktopSource.h"
#include "core/LoginSource.h"
#include "core/PairControl.h"
#include "core/PosterLocation.h"
#include "core/WallpaperService.h"
#include "core/WallpaperSwitcherError.h"
#include "live/SwitcherAccess.h"
#include "platform/LiveLockScreen.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>

namespace plindo {

// The single controller of the pair: holds the desktop and lock-screen choices and the pause flag,
// saves them in the defaults, applies them (the lock-screen image as every display's system
// wallpaper, the desktop choice in the canvas) and keeps them applied: a 4-second sweep, catch-up
// sweeps after arming and wake, repair of empty or default system wallpapers, and adoption of a
// picture the user set elsewhere. The composition root makes one and keeps it for the process's
// life. Everything here runs on the main thread.
class WallpaperSwitcher : public QObject, public SwitcherAccess, public PairControl {
    Q_OBJECT
public:
    // The system's default picture; a display showing it is repaired at once.
    static inline const QString defaultDesktopPicture =
        QStringLiteral("/System/Library/CoreServices/DefaultDesktop.heic");
    static constexpr Scheduler::Duration sweepPeriod{4000};
    static constexpr Scheduler::Duration settlePeriod{15000};
    static constexpr Scheduler::Duration adoptionConfirmation{2000};

    // Loads the saved pair and pause flag and applies them at once. `liveLockScreen` may be null
    // (then a video lock screen fails with an error) and may be attached later.
    WallpaperSwitcher(Platform& platform, CanvasWindowFactory& windows, ImageLoading& images,
                      LiveLockScreen* liveLockScreen, PosterLocation posters,
                      QObject* parent = nullptr);
    ~WallpaperSwitcher() override;

    void attachLiveLockScreen(LiveLockScreen* liveLockScreen) { live_ = liveLockScreen; }

    // Read-only views of the pair.
    std::optional<QUrl> savedDesktopURL() const override;
    std::optional<QUrl> savedLoginURL() const override;
    std::optional<QUrl> loginImageURL() const { return savedLoginURL(); }
    const std::optional<DesktopSource>& savedDesktopSource() const { return desktopSource_; }
    const std::optional<LoginSource>& savedLoginSource() const { return loginSource_; }
    bool hasReappliedAtLaunch() const { return didReapplyAtLaunch_; }

    bool isPaused() const override { return isPaused_; }
    // Saves the flag; pausing stops reconciliation and removes the canvas, resuming applies the
    // pair again. Runs its effects even when the value does not change.
    void setPaused(bool paused);

    // Whether a video desktop stops on covered displays, and everywhere on battery (both on
    // unless turned off). Saved in the defaults; they take effect at once.
    bool pausesVideoWhenCovered() const { return canvas_->videoPausing().whenCovered; }
    void setPausesVideoWhenCovered(bool pauses);
    bool pausesVideoOnBattery() const { return canvas_->videoPausing().onBattery; }
    void setPausesVideoOnBattery(bool pauses);

    // Applies a pair from a window: the given choices, or the saved ones where none is given; when
    // only one side is given and the other has no usable saved choice, the other side is the image
    // the main display shows now (failing with that side's "Choose ..." error when there is none).
    // An image lock screen is set on every display (and installed as the legacy login image when
    // `legacyInstall` holds on OS 25 and lower); a video goes to the live lock screen. Only a
    // successful apply arms the pair; the result is the message to show.
    QCoro::Task<Result<QString>> applyAndArm(std::optional<DesktopSource> desktop,
                                             std::optional<LoginSource> login,
                                             bool legacyInstall = true) override;
    // Saves the pair, renews the settle period, shows it, schedules catch-up sweeps and posts
    // "PlindoStateChanged".
    void arm(const DesktopSource& desktop, const LoginSource& login);
    // Shows the current pair again when it is valid and switching is on.
    void applyState();
    // Once per process: restores the lock screen and re-sets an image lock screen 2 and 8 seconds
    // later, because the system may still replace the wallpaper right after login.
    void reapplyAtLaunchIfNeeded();
    // At quit: stops keeping the pair, closes the canvas and, unless the lock screen is a video,
    // sets the desktop choice (or a video's poster frame) as every display's system wallpaper;
    // where the session keeps the desktop choice itself (KDE Plasma), the system wallpaper (there
    // the lock picture) is left alone.
    void restoreDesktopImage();

    // Three extra sweeps 0.5, 2 and 5 seconds from now.
    void scheduleCatchUpSweeps() override;
    std::optional<QUrl> savedLoginVideoURL() const override;
    // One sweep: keeps the canvas in line with the displays and, for an image lock screen, repairs
    // or adopts what each display shows.
    void reconcile();

    DesktopCanvas& canvas() { return *canvas_; }
    WallpaperService& service() { return service_; }

    // Validity of the pair (both set, the desktop file and an image lock screen's file exist).
    bool hasValidChoices() const;
    Result<LoginSource> requireLogin() const;
    Result<DesktopSource> requireDesktop() const;
    // The image file the main display shows as its system wallpaper now, if there is one.
    std::optional<QUrl> shownSystemImage() const;
    void persistDesktopSource();

    // The file as the pair would keep it (absolute, every `..` and link resolved) when it can be
    // a wallpaper: a regular file, and a movie that plays (`video`) or a picture that decodes at
    // the size the displays show it. Otherwise the failure names the file and says what is wrong.
    // Nothing is saved or set; applies check both sides with it, the windows check a chosen file.
    QCoro::Task<Result<QUrl>> checkedFile(QUrl url, bool video);

    // The poster frame file the catalog keeps for a video.
    QUrl cachedPoster(const QUrl& video) const;

    // State of the sweep, for inspection.
    const std::map<quint32, QUrl>& expectedSystemURLs() const { return expectedSystemURLs_; }
    const std::optional<QUrl>& pendingAdoptionURL() const { return pendingAdoptionURL_; }
    const std::optional<QDateTime>& pendingAdoptionSince() const { return pendingAdoptionSince_; }
    QDateTime settlesAt() const { return settlesAt_; }
    bool isReconciling() const { return reconcileTimer_ != nullptr; }

private:
    void load();
    void setSystemWallpaperTracked(const QUrl& url, const std::optional<QList<Display>>& screens);
    void setSystemWallpaper(const QUrl& url);
    void startReconciliation();
    void stopReconciliation();
    void observeWorkspace();
    void reconcileStaticLock(const QUrl& lock);
    void clearPendingAdoptionIfMatching(const std::optional<QUrl>& url);
    void adoptExternalChange(const QUrl& url, const QUrl& login);
    QCoro::Task<void> adoptWhenUsable(DesktopSource candidate, QUrl login);
    bool isDefaultPicture(const QUrl& url) const;
    QCoro::Task<void> restoreAtLaunch(DesktopSource desktop, LoginSource login);
    void postStateChanged();

    Platform& platform_;
    WallpaperService service_;
    LiveLockScreen* live_;
    PosterLocation posters_;

    CanvasWindowFactory& windows_;
    ImageLoading& images_;
    std::unique_ptr<DesktopCanvas> canvas_;
    bool isPaused_ = false;
    std::optional<DesktopSource> desktopSource_;
    std::optional<LoginSource> loginSource_;
    std::map<quint32, QUrl> expectedSystemURLs_;
    std::optional<QUrl> pendingAdoptionURL_;
    std::optional<QDateTime> pendingAdoptionSince_;
    std::optional<QUrl> refusedAdoptionURL_; // said once in the log, though retried
    std::unique_ptr<RepeatingTimer> reconcileTimer_;
    QList<QMetaObject::Connection> workspaceObservers_;
    bool didReapplyAtLaunch_ = false;
    quint64 armings_ = 0; // counts `arm` calls, so a check that outlived one adopts nothing
    QDateTime settlesAt_;
};

} // namespace plindo
