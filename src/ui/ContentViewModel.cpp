/*
 * Holds the two chosen URLs, mirrors them into the two viewport models, and derives the status
 * from them, the pause, the apply flag and the saved pair. Changes come in from the viewports, the
 * open panel and notifications, and all of them go through `setImages`, which emits
 * `imagesChanged` and `statusChanged`. Applies and file checks run as coroutines that guard `this`
 * with a QPointer across each await. `autoReapplySavedChoices` fills the cards from the saved
 * pair, or from what the system shows, and reapplies when both saved files exist.
 */
#include "ui/ContentViewModel.h"

#include "platform/DesktopPictures.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/SystemInfo.h"
#include "ui/DropResolver.h"
#include "ui/PairBackend.h"
#include "ui/ShellServices.h"
#include "ui/WallpaperViewportModel.h"

#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

namespace plindo {

namespace {

// Only an existing local file counts; a remote URL or a missing file gives false.
bool fileExists(const std::optional<QUrl>& url) {
    return url && url->isLocalFile() && QFileInfo::exists(url->toLocalFile());
}

// Two spellings of one path compare equal; symbolic links are not resolved.
bool sameFile(const QUrl& chosen, const std::optional<QUrl>& saved) {
    // An empty side never matches, so a cleared card never counts as applied.
    if (chosen.isEmpty() || !saved || saved->isEmpty())
        return false;
    return DropResolver::standardizedFileURL(chosen) == DropResolver::standardizedFileURL(*saved);
}

// The window's toast after a successful apply: a video lock screen is called out, since it plays
// only there. (The command line prints the system's own applied message instead.)
QString appliedToast(const QUrl& login) {
    return WallpaperViewportModel::isVideoURL(login) ? QStringLiteral("Your live lock screen is on")
                                                     : QStringLiteral("Both wallpapers are set");
}

} // namespace

// `settings_` is declared after `notices_`, so `*notices_` already exists when the settings card
// takes it. `openPanel_` and `notices_` also read `platform_`, which is declared before them.
ContentViewModel::ContentViewModel(Platform& platform, PairBackend& pair, ShellServices& shell,
                                   ImageLoading* images, PreviewSources* sources,
                                   std::optional<QString> shortVersion, QObject* parent)
    : QObject(parent), platform_(platform), pair_(pair), shell_(shell),
      desktopViewport_(new WallpaperViewportModel(ImportTarget::Desktop, images, sources, this)),
      loginViewport_(new WallpaperViewportModel(ImportTarget::Login, images, sources, this)),
      settings_(new SettingsCardModel(pair, shell, *platform.scheduler, *notices_,
                                      std::move(shortVersion), this)) {
    connect(openPanel_, &OpenPanelModel::chosen, this,
            [this](ImportTarget target, const QUrl& url) { takeChosenFile(target, url); });
    settings_->setSystemTerms([this](const QString& text) { return inSystemTerms(text); });
    for (WallpaperViewportModel* viewport : {desktopViewport_, loginViewport_}) {
        viewport->setSystemInfo(platform_.systemInfo);
        // The target is captured by value, so each viewport's requests go to its own side.
        const ImportTarget target = viewport->target();
        connect(viewport, &WallpaperViewportModel::pickRequested, openPanel_,
                [this, target] { openPanel_->open(target); });
        connect(viewport, &WallpaperViewportModel::browseRequested, this,
                [this] { setShowingBrowser(true); });
        connect(viewport, &WallpaperViewportModel::acceptRequested, this,
                [this, target](const QUrl& url) { takeChosenFile(target, url); });
        connect(viewport, &WallpaperViewportModel::clearRequested, this,
                [this, target] { setImage(target, QUrl()); });
    }
    // These four sources feed `isSheetOpen`, so each one re-emits `sheetOpenChanged`.
    connect(this, &ContentViewModel::showingBrowserChanged, this,
            &ContentViewModel::sheetOpenChanged);
    connect(notices_, &WindowNotices::alertChanged, this, &ContentViewModel::sheetOpenChanged);
    connect(settings_, &SettingsCardModel::showingLoginPromptChanged, this,
            &ContentViewModel::sheetOpenChanged);
    connect(openPanel_, &OpenPanelModel::changed, this, &ContentViewModel::sheetOpenChanged);
    observeNotifications();
}

ContentViewModel::~ContentViewModel() = default;

WallpaperViewportModel* ContentViewModel::viewport(ImportTarget target) const {
    return target == ImportTarget::Desktop ? desktopViewport_ : loginViewport_;
}

void ContentViewModel::observeNotifications() {
    NotificationCenter* center = platform_.notifications;
    if (!center)
        return;
    center->observe(Notifications::setWallpapers, this, [this] { applyWallpapers(); });
    center->observe(Notifications::openWallpaperBrowser, this, [this] {
        setSettingsVisible(false);
        setShowingBrowser(true);
    });
    center->observe(Notifications::swapWallpapers, this, [this] {
        // The cards first take whichever saved files still exist, then swap and apply. A side with
        // no usable saved file keeps its card.
        syncCardsFromSwitcher();
        setImages(loginImage_, desktopImage_);
        applyWallpapers();
    });
    center->observe(Notifications::refreshWallpaperPreviews, this, [this] {
        // Clearing the once-flag and forcing makes the reapply run even if it already ran at
        // launch.
        didAutoReapply_ = false;
        autoReapplySavedChoices(true);
    });
    center->observe(Notifications::openMainWindow, this, [this] { shell_.showMainWindow(); });
    center->observe(Notifications::plindoStateChanged, this, [this] {
        syncCardsFromSwitcher();
        // The quiet setter updates only this model and does not call `pair_.setPaused` back.
        setPausedQuietly(pair_.isPaused());
    });
}

SyncStatus ContentViewModel::syncStatus() const {
    return deriveSyncStatus(isApplying_, isPaused_,
                            !desktopImage_.isEmpty() && !loginImage_.isEmpty(), isPairApplied());
}

bool ContentViewModel::isPairApplied() const {
    if (desktopImage_.isEmpty() || loginImage_.isEmpty())
        return false;
    // Both sides must match their saved files; one match alone is not applied.
    return sameFile(desktopImage_, pair_.savedDesktopURL()) &&
           sameFile(loginImage_, pair_.savedLoginURL());
}

void ContentViewModel::setImages(QUrl desktop, QUrl login) {
    // When nothing changed, no signal is emitted and the viewports are not touched.
    if (desktop == desktopImage_ && login == loginImage_)
        return;
    desktopImage_ = std::move(desktop);
    loginImage_ = std::move(login);
    desktopViewport_->setUrl(desktopImage_);
    loginViewport_->setUrl(loginImage_);
    emit imagesChanged();
    emit statusChanged();
}

void ContentViewModel::setImage(ImportTarget target, const QUrl& url) {
    if (target == ImportTarget::Desktop)
        setImages(url, loginImage_);
    else
        setImages(desktopImage_, url);
}

void ContentViewModel::setApplying(bool applying) {
    if (isApplying_ == applying)
        return;
    isApplying_ = applying;
    emit statusChanged();
}

void ContentViewModel::syncCardsFromSwitcher() {
    QUrl desktop = desktopImage_;
    QUrl login = loginImage_;
    // A side is overwritten only when its saved file exists; otherwise it keeps the current card.
    if (const auto saved = pair_.savedDesktopURL(); fileExists(saved))
        desktop = *saved;
    if (const auto saved = pair_.savedLoginURL(); fileExists(saved))
        login = *saved;
    setImages(desktop, login);
    emit statusChanged(); // the saved pair may have changed under the same choices
}

QKeySequence ContentViewModel::applyCommandSequence() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
}

QKeySequence ContentViewModel::applyButtonSequence() {
    return QKeySequence(Qt::CTRL | Qt::Key_Return);
}

QString ContentViewModel::applyCommandKeys() {
    return applyCommandSequence().toString(QKeySequence::NativeText);
}

QString ContentViewModel::applyButtonHelp() {
    return QStringLiteral("Apply both wallpapers (%1)")
        .arg(applyButtonSequence().toString(QKeySequence::NativeText));
}

void ContentViewModel::postApplyCommand() {
    if (platform_.notifications)
        platform_.notifications->post(Notifications::setWallpapers);
}

void ContentViewModel::applyWallpapers() {
    // With either side empty there is nothing to apply, and no alert is shown.
    if (desktopImage_.isEmpty() || loginImage_.isEmpty())
        return;
    runApply(desktopImage_, loginImage_);
}

QCoro::Task<void> ContentViewModel::runApply(QUrl desktop, QUrl login) {
    // The model may be deleted while the apply is awaited, so `self` is checked before any member
    // is touched afterwards.
    QPointer<ContentViewModel> self(this);
    setApplying(true);
    // The window says what it set in its own words; the system's message is the command line's.
    const Result<QString> result = co_await pair_.applyAndArm(desktop, login, true);
    if (!self)
        co_return;
    if (result) {
        shell_.reassertMainWindowIfVisible();
        notices_->showToast(appliedToast(login));
    } else {
        notices_->showAlert(applyFailedTitle, result.error().localizedDescription());
    }
    setApplying(false);
    emit statusChanged(); // the saved pair changed
}

void ContentViewModel::autoReapplySavedChoices(bool force) {
    // This runs once per model unless forced; the flag is set even when the pause stops it just
    // below.
    if (didAutoReapply_ && !force)
        return;
    didAutoReapply_ = true;
    if (pair_.isPaused())
        return;
    const auto savedDesktop = pair_.savedDesktopURL();
    const auto savedLogin = pair_.savedLoginURL();
    const bool desktopUsable = fileExists(savedDesktop);
    const bool loginUsable = fileExists(savedLogin);

    // When the saved login file is unusable, the card shows the system's current lock image, or
    // nothing.
    QUrl login = loginUsable ? *savedLogin : pair_.currentLoginImageURL().value_or(QUrl());
    QUrl desktop;
    if (desktopUsable) {
        desktop = *savedDesktop;
    } else {
        // The desktop fallback is the first screen's current picture, then the saved URL even
        // though its file is missing, then empty.
        std::optional<QUrl> shown;
        if (platform_.screens && platform_.desktopPictures) {
            const QList<Display> displays = platform_.screens->screens();
            if (!displays.isEmpty())
                shown = platform_.desktopPictures->desktopImageUrl(displays.first());
        }
        desktop = shown ? *shown : savedDesktop.value_or(QUrl());
    }
    setImages(desktop, login);

    // A reapply needs both saved files. For example, when the saved login file is gone, the cards
    // are filled but nothing is applied.
    if (!desktopUsable || !loginUsable)
        return;
    // Unless forced, the reapply is skipped when the pair reports it has already reapplied at
    // launch.
    if (!force && pair_.hasReappliedAtLaunch())
        return;
    runAutoReapply(*savedDesktop, *savedLogin);
}

QCoro::Task<void> ContentViewModel::runAutoReapply(QUrl desktop, QUrl login) {
    QPointer<ContentViewModel> self(this);
    setApplying(true);
    // The result is ignored, so an automatic reapply shows no toast and no alert.
    const Result<QString> ignored = co_await pair_.applyAndArm(desktop, login, false);
    (void)ignored;
    if (!self)
        co_return;
    setApplying(false);
    emit statusChanged();
}

void ContentViewModel::swap() {
    if (!canSwap())
        return;
    // With one side empty, the swap moves the empty side to the other card.
    setImages(loginImage_, desktopImage_);
}

void ContentViewModel::appear() {
    shell_.attachToMainWindowIfNeeded();
    setPausedQuietly(pair_.isPaused());
    settings_->appear();
    autoReapplySavedChoices(false);
}

void ContentViewModel::setPausedQuietly(bool paused) {
    if (isPaused_ == paused)
        return;
    isPaused_ = paused;
    emit pausedChanged();
    emit statusChanged();
}

void ContentViewModel::setPaused(bool paused) {
    if (isPaused_ == paused)
        return;
    setPausedQuietly(paused);
    // The pair is told only when its state differs. Resuming also refreshes the cards from the
    // saved pair.
    if (paused == pair_.isPaused())
        return;
    pair_.setPaused(paused);
    if (!paused)
        syncCardsFromSwitcher();
}

void ContentViewModel::resume() {
    // Unlike `setPaused`, this always tells the pair and always refreshes the cards.
    setPausedQuietly(false);
    pair_.setPaused(false);
    syncCardsFromSwitcher();
}

void ContentViewModel::setSettingsVisible(bool visible) {
    if (showingSettings_ == visible)
        return;
    showingSettings_ = visible;
    emit showingSettingsChanged();
}

void ContentViewModel::setShowingBrowser(bool showing) {
    if (showingBrowser_ == showing)
        return;
    showingBrowser_ = showing;
    emit showingBrowserChanged();
}

QCoro::Task<void> ContentViewModel::takeChosenFile(ImportTarget target, QUrl file) {
    QPointer<ContentViewModel> self(this);
    QCoro::Task<Result<QUrl>> checking = pair_.checkedChoice(file);
    const Result<QUrl> checked = co_await std::move(checking);
    // The model may have been deleted during the check, so nothing is touched then.
    if (!self)
        co_return;
    if (!checked) {
        notices_->showAlert(unusableFileTitle, checked.error().localizedDescription());
        co_return;
    }
    // The card shows the URL the check returned, which may differ from the chosen one.
    setImage(target, checked.value());
}

QString ContentViewModel::inSystemTerms(const QString& text) const {
    // Without system info, the text is returned unchanged.
    return platform_.systemInfo ? platform_.systemInfo->inSystemTerms(text) : text;
}

} // namespace plindo
