/*
 * Controls the desktop and lock pair. It loads the saved choices from user defaults, checks new
 * ones by their content, applies them and saves the pair in one write. The lock side is set as
 * every display's system wallpaper or as a live video; the desktop side goes through
 * DesktopCanvas. Once armed, periodic sweeps and sweeps triggered by wake events compare each
 * display against expectedSystemURLs_. A foreign picture that stays in place past the settle time
 * and the confirmation period is checked and adopted as the new desktop. armings_, isPaused_ and a
 * QPointer guard let a coroutine that resumes after a wait see whether a newer pair, a pause or
 * destruction has overtaken it.
 */
#include "core/WallpaperSwitcher.h"

#include "core/WallpaperFileCheck.h"
#include "images/ImageFiles.h"
#include "platform/Clock.h"
#include "platform/DesktopPictures.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace plindo {

namespace {

// Each side is saved as two keys, a path and a kind, and the kind texts are those given by
// kindString.
const QString desktopPathKey = QStringLiteral("PlindoDesktopImagePath");
const QString desktopKindKey = QStringLiteral("PlindoDesktopSourceKind");
const QString loginPathKey = QStringLiteral("PlindoLoginImagePath");
const QString loginKindKey = QStringLiteral("PlindoLoginSourceKind");
const QString pausedKey = QStringLiteral("PlindoPaused");
const QString pauseVideoWhenCoveredKey = QStringLiteral("PlindoPauseVideoWhenCovered");
const QString pauseVideoOnBatteryKey = QStringLiteral("PlindoPauseVideoOnBattery");

using namespace std::chrono_literals;
// Each arming or wake schedules one reconcile at each of these delays after the event.
constexpr Scheduler::Duration catchUpDelays[] = {500ms, 2000ms, 5000ms};
// After the launch restore, an image lock is set on the displays again at each of these delays.
constexpr Scheduler::Duration launchResetDelays[] = {2000ms, 8000ms};

bool fileExists(const QUrl& url) {
    return QFileInfo::exists(url.toLocalFile());
}

// One decode through the image loader as a future that always ends: a loader that drops the
// completion (it went away first) gives nothing.
class DecodeWait {
public:
    DecodeWait() { promise_.start(); }
    // Destruction delivers none. When the loader discards the completion without calling it, the
    // last reference goes and the waiting coroutine still resumes.
    ~DecodeWait() { deliver(std::nullopt); }
    QFuture<std::optional<QImage>> future() { return promise_.future(); }
    void deliver(std::optional<QImage> image) {
        // Only the first delivery counts; the destructor's later call does nothing.
        if (done_)
            return;
        done_ = true;
        promise_.addResult(std::move(image));
        promise_.finish();
    }

private:
    QPromise<std::optional<QImage>> promise_;
    bool done_ = false;
};

} // namespace

WallpaperSwitcher::WallpaperSwitcher(Platform& platform, CanvasWindowFactory& windows,
                                     ImageLoading& images, LiveLockScreen* liveLockScreen,
                                     PosterLocation posters, QObject* parent)
    : QObject(parent), platform_(platform), service_(platform), live_(liveLockScreen),
      posters_(std::move(posters)), windows_(windows), images_(images),
      canvas_(std::make_unique<DesktopCanvas>(*platform.screens, windows, images,
                                              platform.visibility)) {
    // Reads the saved pair and applies it at once, so a valid pair that isn't paused is shown as
    // soon as the switcher exists.
    load();
}

WallpaperSwitcher::~WallpaperSwitcher() {
    reconcileTimer_.reset();
    for (const auto& connection : std::as_const(workspaceObservers_))
        disconnect(connection);
}

void WallpaperSwitcher::load() {
    // reconcileStaticLock adopts no foreign picture before settlesAt_, which is settlePeriod after
    // this load.
    settlesAt_ = platform_.clock->now().addMSecs(settlePeriod.count());
    UserDefaults& defaults = *platform_.defaults;
    // A saved path without a kind is read as an image; a kind without a path restores nothing.
    if (const auto path = defaults.string(desktopPathKey))
        desktopSource_ = DesktopSource::from(
            defaults.string(desktopKindKey).value_or(QStringLiteral("image")), *path);
    if (const auto path = defaults.string(loginPathKey))
        loginSource_ = LoginSource::from(
            defaults.string(loginKindKey).value_or(QStringLiteral("image")), *path);
    isPaused_ = defaults.boolean(pausedKey).value_or(false);
    // Both video-pausing options are on when they were never saved.
    canvas_->setVideoPausing({defaults.boolean(pauseVideoWhenCoveredKey).value_or(true),
                              defaults.boolean(pauseVideoOnBatteryKey).value_or(true)});
    applyState();
}

void WallpaperSwitcher::setPausesVideoWhenCovered(bool pauses) {
    // Saved first, then merged into the canvas's current pausing, so the other option is kept.
    platform_.defaults->setBool(pauseVideoWhenCoveredKey, pauses);
    DesktopCanvas::VideoPausing pausing = canvas_->videoPausing();
    pausing.whenCovered = pauses;
    canvas_->setVideoPausing(pausing);
}

void WallpaperSwitcher::setPausesVideoOnBattery(bool pauses) {
    platform_.defaults->setBool(pauseVideoOnBatteryKey, pauses);
    DesktopCanvas::VideoPausing pausing = canvas_->videoPausing();
    pausing.onBattery = pauses;
    canvas_->setVideoPausing(pausing);
}

std::optional<QUrl> WallpaperSwitcher::savedDesktopURL() const {
    if (!desktopSource_)
        return std::nullopt;
    return desktopSource_->url();
}

std::optional<QUrl> WallpaperSwitcher::savedLoginURL() const {
    if (!loginSource_)
        return std::nullopt;
    return loginSource_->url();
}

std::optional<QUrl> WallpaperSwitcher::savedLoginVideoURL() const {
    // Unlike savedLoginURL, this gives none for an image lock choice.
    if (!loginSource_ || !loginSource_->isVideo())
        return std::nullopt;
    return loginSource_->url();
}

void WallpaperSwitcher::setPaused(bool paused) {
    isPaused_ = paused;
    platform_.defaults->setBool(pausedKey, paused);
    // Pausing stops the sweeps and removes the desktop windows but leaves the system wallpaper as
    // it is; resuming reapplies the saved pair when it is still valid.
    if (paused) {
        stopReconciliation();
        canvas_->tearDown();
    } else {
        applyState();
    }
}

bool WallpaperSwitcher::hasValidChoices() const {
    if (!desktopSource_ || !loginSource_)
        return false;
    if (!fileExists(desktopSource_->url()))
        return false;
    // A video lock choice counts as valid without its file, as LoginSource::from rebuilds it.
    return loginSource_->isVideo() || fileExists(loginSource_->url());
}

Result<LoginSource> WallpaperSwitcher::requireLogin() const {
    // Unlike hasValidChoices, a video lock choice here also needs its file.
    if (loginSource_ && fileExists(loginSource_->url()))
        return *loginSource_;
    return Error::of(WallpaperSwitcherError::missingLockImage);
}

Result<DesktopSource> WallpaperSwitcher::requireDesktop() const {
    if (desktopSource_ && fileExists(desktopSource_->url()))
        return *desktopSource_;
    return Error::of(WallpaperSwitcherError::missingDesktopImage);
}

std::optional<QUrl> WallpaperSwitcher::shownSystemImage() const {
    const QList<Display> displays = platform_.screens->screens();
    if (displays.isEmpty())
        return std::nullopt;
    // Only the first display's picture is consulted, and only when it is a local file that
    // ImageFiles accepts as an image.
    const std::optional<QUrl> shown = platform_.desktopPictures->desktopImageUrl(displays.first());
    if (!shown || !shown->isLocalFile() || !ImageFiles::isImage(shown->toLocalFile()))
        return std::nullopt;
    return shown;
}

void WallpaperSwitcher::persistDesktopSource() {
    if (!desktopSource_)
        return;
    // Path and kind in one write: a crash between two would pair a path with the other kind.
    platform_.defaults->setStrings({{desktopPathKey, desktopSource_->url().toLocalFile()},
                                    {desktopKindKey, desktopSource_->kindString()}});
}

QCoro::Task<Result<QString>> WallpaperSwitcher::applyAndArm(std::optional<DesktopSource> desktop,
                                                            std::optional<LoginSource> login,
                                                            bool legacyInstall) {
    if (isPaused_)
        co_return Error::of(WallpaperSwitcherError::paused);
    // With one side given (a first choice made in the browser), the other side may fall back to
    // what the system shows now, so that a first choice does not need a second one.
    const bool oneSideGiven = desktop.has_value() != login.has_value();
    // Example: with only a desktop given, a saved login whose file exists is used; otherwise the
    // first display's current picture becomes the login image. With neither side given, a missing
    // saved side returns its own error.
    if (!login) {
        Result<LoginSource> saved = requireLogin();
        if (saved) {
            login = saved.value();
        } else {
            const std::optional<QUrl> shown = oneSideGiven ? shownSystemImage() : std::nullopt;
            if (!shown)
                co_return saved.error();
            login = LoginSource::image(*shown);
        }
    }
    if (!desktop) {
        Result<DesktopSource> saved = requireDesktop();
        if (saved) {
            desktop = saved.value();
        } else {
            const std::optional<QUrl> shown = oneSideGiven ? shownSystemImage() : std::nullopt;
            if (!shown)
                co_return saved.error();
            desktop = DesktopSource::image(*shown);
        }
    }

    // A video lock needs the live lock-screen service; without it the call fails before any file
    // is read.
    if (login->isVideo() && !live_)
        co_return Error::platform(
            QStringLiteral("Live lock screens are not available on this system."));
    // self becomes null if the switcher is destroyed during a wait, and every resume checks it
    // before touching members.
    QPointer<WallpaperSwitcher> self(this);
    // Both files are judged by their content before anything is set or saved: a name says nothing
    // about what a file holds, and a pair that shows nothing must not be reported as set.
    QCoro::Task<Result<QUrl>> lockCheck = checkedFile(login->url(), login->isVideo());
    // The lock file is checked first, so when both files are unusable the lock error is the one
    // returned.
    const Result<QUrl> lockFile = co_await std::move(lockCheck);
    if (!lockFile)
        co_return lockFile.error();
    QCoro::Task<Result<QUrl>> desktopCheck = checkedFile(desktop->url(), desktop->isVideo());
    const Result<QUrl> desktopFile = co_await std::move(desktopCheck);
    if (!desktopFile)
        co_return desktopFile.error();
    // The checks may have taken a while: a destruction or a pause that began meanwhile stops the
    // apply before anything is set.
    if (!self)
        co_return Error::platform(QStringLiteral("Plindo is quitting."));
    if (isPaused_)
        co_return Error::of(WallpaperSwitcherError::paused);
    // Rebuilt from the checked URLs, so the canonical paths are what is applied and saved.
    login = login->isVideo() ? LoginSource::video(lockFile.value())
                             : LoginSource::image(lockFile.value());
    desktop = desktop->isVideo() ? DesktopSource::video(desktopFile.value())
                                 : DesktopSource::image(desktopFile.value());
    // A session that draws its own desktop takes the desktop choice first; when it can't, neither
    // side changes, and when the lock side then fails, it gets its previous desktop back.
    if (const Result<void> handed = windows_.handOver(desktop->url(), desktop->isVideo()); !handed)
        co_return handed.error();
    // A video lock bypasses the service. The live service registers a copy, and that copy's URL,
    // not the chosen file, is armed and named in the message.
    if (login->isVideo()) {
        // Named tasks only: g++ 12 destroys some temporaries of a co_await expression twice.
        QCoro::Task<Result<QUrl>> task = live_->setLiveLockScreen(login->url(), std::nullopt);
        Result<QUrl> registered = co_await std::move(task);
        if (!registered) {
            // takeBack returns the desktop to its previous choice after the handOver above; it is
            // skipped once the switcher is gone.
            if (self)
                windows_.takeBack();
            co_return registered.error();
        }
        if (!self)
            co_return Error::platform(QStringLiteral("Plindo is quitting."));
        const QUrl copy = registered.value();
        arm(*desktop, LoginSource::video(copy));
        co_return QStringLiteral("Live lock screen set (") + QFileInfo(copy.path()).fileName() +
            QStringLiteral(")");
    }

    // Sets the picture on every display and, as legacyInstall directs, may install the
    // login-window picture.
    QCoro::Task<Result<QString>> task = service_.apply(login->url(), legacyInstall);
    Result<QString> message = co_await std::move(task);
    if (!message) {
        if (self)
            windows_.takeBack();
        co_return message.error();
    }
    if (!self)
        co_return Error::platform(QStringLiteral("Plindo is quitting."));
    // Only a fully successful apply reaches arm, which saves and shows the new pair.
    arm(*desktop, *login);
    co_return message.value();
}

QCoro::Task<Result<QUrl>> WallpaperSwitcher::checkedFile(QUrl url, bool video) {
    // Every file first passes the regular-file check, and its canonical path is what the rest of
    // the check and the caller use.
    const Result<QString> file = WallpaperFileCheck::regularFile(url);
    if (!file)
        co_return file.error();
    const QString path = file.value();
    if (video) {
        // The movie check blocks, so it runs on the thread pool while this coroutine waits.
        QFuture<Result<void>> playing =
            QtConcurrent::run([path] { return WallpaperFileCheck::playableMovie(path); });
        const Result<void> playable = co_await playing;
        if (!playable)
            co_return playable.error();
        co_return QUrl::fromLocalFile(path);
    }
    // Decoded as the canvas and the displays will show it, on the loader's threads; the canvas
    // then finds it in the cache.
    auto wait = std::make_shared<DecodeWait>();
    QFuture<std::optional<QImage>> decoding = wait->future();
    // The decode size is the canvas's, so a picture that passes is already cached at the size the
    // canvas asks for.
    images_.load(QUrl::fromLocalFile(path), canvas_->decodeSize(),
                 [wait](std::optional<QImage> image) { wait->deliver(std::move(image)); });
    // This reference is dropped, so the loader's completion becomes the only owner and the future
    // ends with none if that completion is discarded without being called.
    wait.reset();
    const std::optional<QImage> image = co_await decoding;
    // A null image also counts as one that did not decode.
    if (!image || image->isNull())
        co_return WallpaperFileCheck::notAPicture(path);
    co_return QUrl::fromLocalFile(path);
}

void WallpaperSwitcher::arm(const DesktopSource& desktop, const LoginSource& login) {
    // Each arming increments armings_, so an adoption that began earlier can see that it is stale.
    ++armings_;
    desktopSource_ = desktop;
    loginSource_ = login;
    // The pair in one write, so that a crash leaves the old pair or the new one, never a mix.
    platform_.defaults->setStrings({{desktopPathKey, desktop.url().toLocalFile()},
                                    {desktopKindKey, desktop.kindString()},
                                    {loginPathKey, login.url().toLocalFile()},
                                    {loginKindKey, login.kindString()}});
    // The settle window restarts and any pending adoption is forgotten, so a picture seen before
    // this arming is never adopted over it.
    settlesAt_ = platform_.clock->now().addMSecs(settlePeriod.count());
    pendingAdoptionURL_.reset();
    pendingAdoptionSince_.reset();
    applyState();
    // The catch-up sweeps come on top of the immediate sweep and the periodic timer that
    // applyState starts.
    scheduleCatchUpSweeps();
    postStateChanged();
}

void WallpaperSwitcher::applyState() {
    // A paused switcher, or a pair with a missing file, shows nothing and starts no sweeps.
    if (isPaused_ || !hasValidChoices())
        return;
    // A video lock leaves the system wallpaper alone.
    if (loginSource_->isImage())
        setSystemWallpaperTracked(loginSource_->url(), std::nullopt);
    canvas_->show(*desktopSource_);
    startReconciliation();
}

void WallpaperSwitcher::setSystemWallpaperTracked(const QUrl& url,
                                                  const std::optional<QList<Display>>& screens) {
    // No screen list means all current displays; a sweep passes a single display to repair only
    // that one.
    const QList<Display> displays = screens ? *screens : platform_.screens->screens();
    for (const Display& display : displays) {
        // A refusal is ignored: the next sweep sees what the display shows instead.
        (void)platform_.desktopPictures->setDesktopImageUrl(url, display,
                                                            DesktopImageOptions::fitting());
        // A display without a number is set but not tracked, and sweeps skip it.
        if (display.number)
            expectedSystemURLs_[*display.number] = url;
    }
}

// Sets the picture without recording expected URLs, for use after the sweeps have stopped.
void WallpaperSwitcher::setSystemWallpaper(const QUrl& url) {
    for (const Display& display : platform_.screens->screens())
        (void)platform_.desktopPictures->setDesktopImageUrl(url, display,
                                                            DesktopImageOptions::fitting());
}

void WallpaperSwitcher::reapplyAtLaunchIfNeeded() {
    // Runs at most once per switcher, even when the first call found nothing to restore.
    if (didReapplyAtLaunch_)
        return;
    didReapplyAtLaunch_ = true;
    if (isPaused_ || !desktopSource_ || !loginSource_ || !fileExists(desktopSource_->url()))
        return;
    const DesktopSource desktop = *desktopSource_;
    const LoginSource login = *loginSource_;
    // Posted rather than run now, so the restore starts on a later turn of the event loop with the
    // pair as it stood at this call.
    platform_.scheduler->post(this, [this, desktop, login] {
        // The task runs up to its first wait here; it holds the switcher through a guard.
        restoreAtLaunch(desktop, login);
        // Follow-up resets are scheduled only for an image lock, and each checks the current
        // choice again when it fires.
        if (!loginSource_ || !loginSource_->isImage())
            return;
        for (const Scheduler::Duration delay : launchResetDelays) {
            platform_.scheduler->after(delay, this, [this] {
                if (isPaused_ || !hasValidChoices() || !loginSource_->isImage())
                    return;
                setSystemWallpaperTracked(loginSource_->url(), std::nullopt);
            });
        }
    });
}

QCoro::Task<void> WallpaperSwitcher::restoreAtLaunch(DesktopSource desktop, LoginSource login) {
    QPointer<WallpaperSwitcher> self(this);
    if (login.isVideo()) {
        // Starts as the unavailable error, so without the live service the video counts as not
        // restored and the saved pair is applied as it is.
        Result<std::optional<QUrl>> reactivated =
            Error::platform(QStringLiteral("Live lock screens are not available on this system."));
        if (live_) {
            QCoro::Task<Result<std::optional<QUrl>>> task = live_->reactivateAerial(login.url());
            reactivated = co_await std::move(task);
        }
        if (!self)
            co_return;
        if (!reactivated) {
            qWarning().noquote() << QStringLiteral("Plindo: could not restore live lock screen ") +
                                        login.url().toLocalFile() + QStringLiteral(": ") +
                                        reactivated.error().localizedDescription();
            applyState();
            co_return;
        }
        const std::optional<QUrl>& replacement = reactivated.value();
        // No replacement, or the same URL, leaves the saved pair standing; a different URL is
        // armed and saved as the new lock video.
        if (!replacement || *replacement == login.url()) {
            applyState();
            co_return;
        }
        arm(desktop, LoginSource::video(*replacement));
        co_return;
    }

    // A lock image whose file is gone restores nothing, not even the desktop.
    if (!fileExists(login.url()))
        co_return;
    // Reapplied without the legacy install; the result is ignored, and applyState then sets the
    // picture again with fitting options.
    QCoro::Task<Result<QString>> task = service_.apply(login.url(), false);
    (void)co_await std::move(task);
    if (!self)
        co_return;
    applyState();
}

void WallpaperSwitcher::restoreDesktopImage() {
    stopReconciliation();
    canvas_->tearDown();
    // With a video lock, the system wallpaper stays as it is after the canvas comes down.
    if (loginSource_ && loginSource_->isVideo())
        return;
    if (canvas_->keepsDesktopChoice())
        return; // the desktop keeps the choice; the lock screen's picture stays its own
    if (!desktopSource_)
        return;
    // For a video desktop the cached poster frame is set, and nothing is set when no poster file
    // exists.
    if (desktopSource_->isVideo()) {
        const QUrl poster = cachedPoster(desktopSource_->url());
        if (fileExists(poster))
            setSystemWallpaper(poster);
        return;
    }
    if (fileExists(desktopSource_->url()))
        setSystemWallpaper(desktopSource_->url());
}

QUrl WallpaperSwitcher::cachedPoster(const QUrl& video) const {
    // Example: ".../Clip.final.mov" gives "Clip.final" and, with no sanitizer,
    // "<directory>/Clip.final-poster.png".
    const QString baseName = QFileInfo(video.path()).completeBaseName();
    const QString name = posters_.sanitized ? posters_.sanitized(baseName) : baseName;
    return QUrl::fromLocalFile(
        QDir(posters_.directory).filePath(name + QStringLiteral("-poster.png")));
}

void WallpaperSwitcher::startReconciliation() {
    // stopReconciliation clears the observers, so each new run connects them again.
    if (workspaceObservers_.isEmpty())
        observeWorkspace();
    // Already running: no second timer and no extra immediate sweep.
    if (reconcileTimer_)
        return;
    platform_.scheduler->post(this, [this] { reconcile(); });
    reconcileTimer_ = platform_.scheduler->every(sweepPeriod, this, [this] { reconcile(); });
}

void WallpaperSwitcher::stopReconciliation() {
    reconcileTimer_.reset();
    // A resumed run then starts any adoption clock from scratch.
    pendingAdoptionURL_.reset();
    pendingAdoptionSince_.reset();
    for (const auto& connection : std::as_const(workspaceObservers_))
        disconnect(connection);
    workspaceObservers_.clear();
}

void WallpaperSwitcher::observeWorkspace() {
    Workspace* workspace = platform_.workspace;
    // Without a workspace the list stays empty, so each later start tries again.
    if (!workspace)
        return;
    workspaceObservers_.append(
        connect(workspace, &Workspace::didWake, this, [this] { scheduleCatchUpSweeps(); }));
    workspaceObservers_.append(
        connect(workspace, &Workspace::screensDidWake, this, [this] { scheduleCatchUpSweeps(); }));
}

void WallpaperSwitcher::scheduleCatchUpSweeps() {
    // Earlier sweeps are not cancelled, so events in quick succession add overlapping sweeps.
    for (const Scheduler::Duration delay : catchUpDelays)
        platform_.scheduler->after(delay, this, [this] { reconcile(); });
}

void WallpaperSwitcher::reconcile() {
    if (isPaused_ || !hasValidChoices())
        return;
    // The canvas repairs the desktop side on every sweep; the system wallpaper is checked only for
    // an image lock.
    canvas_->reconcile();
    if (loginSource_->isImage())
        reconcileStaticLock(loginSource_->url());
}

bool WallpaperSwitcher::isDefaultPicture(const QUrl& url) const {
    if (!url.isLocalFile())
        return false;
    // Both paths go through cleanPath, so a doubled slash or a "/./" doesn't hide the system
    // default picture.
    return QDir::cleanPath(url.toLocalFile()) ==
           QDir::cleanPath(platform_.paths->system(defaultDesktopPicture));
}

void WallpaperSwitcher::reconcileStaticLock(const QUrl& lock) {
    std::optional<QUrl> foreign;
    for (const Display& display : platform_.screens->screens()) {
        if (!display.number)
            continue;
        const quint32 number = *display.number;
        const std::optional<QUrl> current = platform_.desktopPictures->desktopImageUrl(display);
        const auto expected = expectedSystemURLs_.find(number);
        const bool hasExpected = expected != expectedSystemURLs_.end();
        // When no picture can be read, a tracked display gets the lock image again and an
        // untracked one is left alone.
        if (!current) {
            if (hasExpected)
                setSystemWallpaperTracked(lock, QList<Display>{display});
            continue;
        }
        // The expected URL or the lock image itself counts as ours, and from then on the display
        // is tracked as showing the lock.
        if ((hasExpected && expected->second == *current) || *current == lock) {
            expectedSystemURLs_[number] = lock;
            clearPendingAdoptionIfMatching(current);
            continue;
        }
        // The system default picture is replaced by the lock image at once and is never adopted.
        if (isDefaultPicture(*current)) {
            setSystemWallpaperTracked(lock, QList<Display>{display});
            continue;
        }
        // Only the first foreign picture across the displays is considered for adoption.
        if (!foreign)
            foreign = current;
    }

    // A sweep that finds no foreign picture cancels any adoption in progress.
    if (!foreign) {
        pendingAdoptionURL_.reset();
        pendingAdoptionSince_.reset();
        return;
    }
    const QDateTime now = platform_.clock->now();
    // Inside the settle window, foreign pictures are neither adopted nor timed.
    if (now < settlesAt_)
        return;
    // A foreign URL that is new, or differs from the pending one, starts its own clock.
    if (pendingAdoptionURL_ != foreign) {
        pendingAdoptionURL_ = foreign;
        pendingAdoptionSince_ = now;
        return;
    }
    if (!pendingAdoptionSince_)
        return;
    // Example: a picture first seen at t and seen again at t plus adoptionConfirmation or later is
    // adopted; a different URL seen in between restarts the clock.
    if (pendingAdoptionSince_->msecsTo(now) >= adoptionConfirmation.count()) {
        pendingAdoptionURL_.reset();
        pendingAdoptionSince_.reset();
        // The pending state is cleared first; the picture joins the pair only after its file
        // passes the check.
        adoptExternalChange(*foreign, lock);
    }
}

void WallpaperSwitcher::clearPendingAdoptionIfMatching(const std::optional<QUrl>& url) {
    if (!url)
        return;
    if (pendingAdoptionURL_ == url) {
        pendingAdoptionURL_.reset();
        pendingAdoptionSince_.reset();
    }
}

void WallpaperSwitcher::adoptExternalChange(const QUrl& url, const QUrl& login) {
    // The kind is guessed from the extension; the check in adoptWhenUsable then judges the
    // content.
    adoptWhenUsable(DesktopSource::infer(url), login);
}

QCoro::Task<void> WallpaperSwitcher::adoptWhenUsable(DesktopSource candidate, QUrl login) {
    QPointer<WallpaperSwitcher> self(this);
    // Taken before the check, so an arming during the check can be detected.
    const quint64 arming = armings_;
    QCoro::Task<Result<QUrl>> check = checkedFile(candidate.url(), candidate.isVideo());
    const Result<QUrl> usable = co_await std::move(check);
    if (!self)
        co_return;
    if (!usable) {
        // Logged only when the URL differs from the last one refused, so repeated sweeps over the
        // same picture log it once.
        if (refusedAdoptionURL_ != candidate.url())
            qInfo().noquote() << QStringLiteral("Plindo: the desktop picture set elsewhere is not "
                                                "one Plindo can show; the pair keeps its own: ") +
                                     candidate.url().toLocalFile();
        refusedAdoptionURL_ = candidate.url();
        co_return;
    }
    // A pair armed, a pause or a quit while the file was judged wins over the outside change.
    if (arming != armings_ || isPaused_ || !reconcileTimer_ || !loginSource_ ||
        loginSource_->url() != login)
        co_return;
    // Only the desktop side changes; the lock image is set on every display again and tracked, so
    // the next sweep sees it as ours.
    desktopSource_ = candidate;
    persistDesktopSource();
    canvas_->show(candidate);
    setSystemWallpaperTracked(login, std::nullopt);
    postStateChanged();
}

void WallpaperSwitcher::postStateChanged() {
    if (platform_.notifications)
        platform_.notifications->post(Notifications::plindoStateChanged);
}

} // namespace plindo
