#pragma once

#include "core/AlertMessage.h"
#include "platform/Platform.h"
#include "ui/ImportTarget.h"
#include "ui/SyncStatus.h"
#include "ui/ToastTimer.h"
#include "ui/WallpaperViewportModel.h"

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace plindo {

struct Platform;
class ImageLoading;
class PairBackend;
class PreviewSources;
class ShellServices;

// The main window's state: the two chosen files, the status line, the settings card, toasts,
// alerts and the launch-at-login prompt. Choosing, clearing or swapping changes only the two URLs
// here; nothing reaches the system until Apply. All of it lives on the main thread; the apply, the
// automatic re-apply and the toast timer are main-thread tasks (the timer through the injected
// scheduler).
class ContentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MainWindow")
    Q_PROPERTY(QUrl desktopImage READ desktopImage NOTIFY imagesChanged)
    Q_PROPERTY(QUrl loginImage READ loginImage NOTIFY imagesChanged)
    Q_PROPERTY(plindo::WallpaperViewportModel* desktopViewport READ desktopViewport CONSTANT)
    Q_PROPERTY(plindo::WallpaperViewportModel* loginViewport READ loginViewport CONSTANT)
    Q_PROPERTY(plindo::SyncStatuses::SyncStatus syncStatus READ syncStatus NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(plindo::Design::Tone statusTone READ statusTone NOTIFY statusChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY statusChanged)
    Q_PROPERTY(bool canSwap READ canSwap NOTIFY imagesChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY statusChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon WRITE setHideDockIcon NOTIFY hideDockIconChanged)
    Q_PROPERTY(bool pauseVideoWhenCovered READ pauseVideoWhenCovered WRITE setPauseVideoWhenCovered
                   NOTIFY videoPausingChanged)
    Q_PROPERTY(bool pauseVideoOnBattery READ pauseVideoOnBattery WRITE setPauseVideoOnBattery NOTIFY
                   videoPausingChanged)
    Q_PROPERTY(bool showingSettings READ showingSettings WRITE setSettingsVisible NOTIFY
                   showingSettingsChanged)
    Q_PROPERTY(bool showingBrowser READ showingBrowser WRITE setShowingBrowser NOTIFY
                   showingBrowserChanged)
    Q_PROPERTY(bool showingLoginPrompt READ showingLoginPrompt NOTIFY showingLoginPromptChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
    Q_PROPERTY(bool isSheetOpen READ isSheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(QUrl openPanelFolder READ openPanelFolder NOTIFY isImportingChanged)
    Q_PROPERTY(QStringList openPanelFilters READ openPanelFilters CONSTANT)
    Q_PROPERTY(plindo::ImportTargets::ImportTarget pendingTarget READ pendingTarget NOTIFY
                   isImportingChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    // What the window's toast draws.
    Q_PROPERTY(plindo::ToastTimer* toast READ toast CONSTANT)
    Q_PROPERTY(bool hasAlert READ hasAlert NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    // Fresh for every alert, so a second alert with the same texts is presented anew.
    Q_PROPERTY(QString alertId READ alertId NOTIFY alertChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString applyCommandKeys READ applyCommandKeys CONSTANT)
    Q_PROPERTY(QString applyButtonHelp READ applyButtonHelp CONSTANT)

public:
    static constexpr int toastMilliseconds = ToastTimer::milliseconds;
    static inline const QString fallbackVersion = QStringLiteral("1.0.3");
    static inline const QString applyFailedTitle = QStringLiteral("Couldn't apply your wallpapers");
    static inline const QString loginItemFailedTitle =
        QStringLiteral("Couldn't turn on Launch at Login");

    // `shortVersion` is the bundle's short version string, if it has one that is a string.
    ContentViewModel(Platform& platform, PairBackend& pair, ShellServices& shell,
                     ImageLoading* images, PreviewSources* sources,
                     std::optional<QString> shortVersion, QObject* parent = nullptr);
    ~ContentViewModel() override;

    QUrl desktopImage() const { return desktopImage_; }
    QUrl loginImage() const { return loginImage_; }
    WallpaperViewportModel* desktopViewport() const { return desktopViewport_; }
    WallpaperViewportModel* loginViewport() const { return loginViewport_; }
    WallpaperViewportModel* viewport(ImportTarget target) const;

    SyncStatus syncStatus() const;
    // The session's notice (why it cannot keep the pair) when there is one, else the sync state.
    QString statusText() const {
        return sessionNotice_.isEmpty() ? syncStatusText(syncStatus()) : sessionNotice_;
    }
    // A session notice is a warning.
    Design::Tone statusTone() const {
        return sessionNotice_.isEmpty() ? syncStatusTone(syncStatus()) : Design::Tone::Warning;
    }
    // A plain sentence about what the session does not allow (no desktop layer, a locker that does
    // not show the wallpaper); empty for none.
    void setSessionNotice(const QString& notice) {
        sessionNotice_ = notice;
        emit statusChanged();
    }
    bool canApply() const { return syncStatus() == SyncStatus::Pending; }
    bool canSwap() const { return !desktopImage_.isEmpty() || !loginImage_.isEmpty(); }
    bool isPairApplied() const;

    bool isApplying() const { return isApplying_; }
    bool isPaused() const { return isPaused_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    bool hideDockIcon() const { return hideDockIcon_; }
    // The two video settings live in the pair's controller; the card reads them from there.
    bool pauseVideoWhenCovered() const;
    bool pauseVideoOnBattery() const;
    void setPauseVideoWhenCovered(bool pauses);
    void setPauseVideoOnBattery(bool pauses);
    bool showingSettings() const { return showingSettings_; }
    bool showingBrowser() const { return showingBrowser_; }
    bool showingLoginPrompt() const { return showingLoginPrompt_; }
    bool isImporting() const { return isImporting_; }
    // Something modal is up over the window: the browser sheet, an alert, the login prompt or the
    // open panel. A system quit then ends the process at once instead of waiting on it.
    bool isSheetOpen() const {
        return showingBrowser_ || alert_.has_value() || showingLoginPrompt_ || isImporting_;
    }
    ImportTarget pendingTarget() const { return pendingTarget_; }
    QString toastMessage() const { return toast_->message().value_or(QString()); }
    bool hasToast() const { return toast_->shown(); }
    ToastTimer* toast() const { return toast_; }
    bool hasAlert() const { return alert_.has_value(); }
    QString alertTitle() const { return alert_ ? alert_->title : QString(); }
    QString alertMessage() const { return alert_ ? alert_->message : QString(); }
    QString alertId() const { return alert_ ? alert_->id.toString() : QString(); }
    QString versionText() const { return QStringLiteral("Version ") + version_; }
    // The "Apply Wallpapers" command's key and the Apply button's, as this platform writes them
    // ("Ctrl+Shift+S" here, "⇧⌘S" on a Mac).
    static QKeySequence applyCommandSequence();
    static QKeySequence applyButtonSequence();
    static QString applyCommandKeys();
    static QString applyButtonHelp();

    // The switch handlers: each runs when the bound value changes.
    void setPaused(bool paused);
    void setLaunchAtLogin(bool on);
    void setHideDockIcon(bool hidden);
    Q_INVOKABLE void setSettingsVisible(bool visible);
    Q_INVOKABLE void toggleSettings() { setSettingsVisible(!showingSettings_); }
    void setShowingBrowser(bool showing);

    // Sets one side's file (none clears it); nothing is applied.
    void setImage(ImportTarget target, const QUrl& url);

    // Runs each time the window appears.
    Q_INVOKABLE void appear();
    // A text of the window in the running system's terms (see SystemInfo::inSystemTerms).
    Q_INVOKABLE QString inSystemTerms(const QString& text) const;
    Q_INVOKABLE void applyWallpapers();
    // The "Apply Wallpapers" command: posts "PlindoSetWallpapers" for whichever window observes it.
    Q_INVOKABLE void postApplyCommand();
    Q_INVOKABLE void swap();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void dismissToast();
    Q_INVOKABLE void dismissAlert();
    Q_INVOKABLE void confirmLoginPrompt();
    Q_INVOKABLE void declineLoginPrompt();
    // Where the open panel starts: the user's pictures folder, or the home folder while there is
    // none.
    QUrl openPanelFolder() const;
    // The open panel's one filter: every file whose type is an image or a movie.
    static QStringList openPanelFilters();
    // The open panel: asked for by a viewport, answered with a file or cancelled.
    Q_INVOKABLE void finishImport(const QUrl& file);
    Q_INVOKABLE void cancelImport();

    void syncCardsFromSwitcher();
    void autoReapplySavedChoices(bool force);

signals:
    void imagesChanged();
    void statusChanged();
    void pausedChanged();
    void launchAtLoginChanged();
    void hideDockIconChanged();
    void videoPausingChanged();
    void showingSettingsChanged();
    void showingBrowserChanged();
    void showingLoginPromptChanged();
    void isImportingChanged();
    void toastChanged();
    void alertChanged();
    void sheetOpenChanged();

private:
    QString sessionNotice_;
    void setImages(QUrl desktop, QUrl login);
    void setApplying(bool applying);
    void setAlert(const QString& title, const QString& message);
    void showToast(const QString& message);
    void setPausedQuietly(bool paused);
    void setLaunchAtLoginQuietly(bool on);
    void observeNotifications();
    QCoro::Task<void> runApply(QUrl desktop, QUrl login);
    QCoro::Task<void> runAutoReapply(QUrl desktop, QUrl login);

    Platform& platform_;
    PairBackend& pair_;
    ShellServices& shell_;
    QString version_;
    WallpaperViewportModel* desktopViewport_;
    WallpaperViewportModel* loginViewport_;

    QUrl desktopImage_;
    QUrl loginImage_;
    bool isImporting_ = false;
    ImportTarget pendingTarget_ = ImportTarget::Desktop;
    bool isApplying_ = false;
    std::optional<AlertMessage> alert_;
    bool launchAtLogin_ = false;
    bool showingLoginPrompt_ = false;
    bool didAutoReapply_ = false;
    bool isPaused_ = false;
    bool showingBrowser_ = false;
    bool showingSettings_ = false;
    bool hideDockIcon_ = false;
    ToastTimer* toast_ = new ToastTimer(*platform_.scheduler, this);
};

} // namespace plindo
