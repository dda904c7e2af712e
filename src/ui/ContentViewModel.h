#pragma once

#include "platform/Platform.h"
#include "ui/ImportTarget.h"
#include "ui/OpenPanelModel.h"
#include "ui/SettingsCardModel.h"
#include "ui/SyncStatus.h"
#include "ui/WallpaperViewportModel.h"
#include "ui/WindowNotices.h"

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

// The main window's state: the two chosen files, the status line, the pause, and which card or
// sheet is up; it owns the parts the window draws beside them (the open panel, the settings card's
// switches, the toast and the alert). Choosing, clearing or swapping changes only the two URLs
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
    Q_PROPERTY(bool showingSettings READ showingSettings WRITE setSettingsVisible NOTIFY
                   showingSettingsChanged)
    Q_PROPERTY(bool showingBrowser READ showingBrowser WRITE setShowingBrowser NOTIFY
                   showingBrowserChanged)
    // The card's switches other than the pause.
    Q_PROPERTY(plindo::SettingsCardModel* settings READ settings CONSTANT)
    Q_PROPERTY(bool isSheetOpen READ isSheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(plindo::OpenPanelModel* openPanel READ openPanel CONSTANT)
    // The window's toast and alert.
    Q_PROPERTY(plindo::WindowNotices* notices READ notices CONSTANT)
    Q_PROPERTY(QString applyCommandKeys READ applyCommandKeys CONSTANT)
    Q_PROPERTY(QString applyButtonHelp READ applyButtonHelp CONSTANT)

public:
    static inline const QString applyFailedTitle = QStringLiteral("Couldn't apply your wallpapers");
    static inline const QString unusableFileTitle = QStringLiteral("Couldn't use this file");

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
    bool showingSettings() const { return showingSettings_; }
    bool showingBrowser() const { return showingBrowser_; }
    // Something modal is up over the window: the browser sheet, an alert, the login prompt or the
    // open panel. A system quit then ends the process at once instead of waiting on it.
    bool isSheetOpen() const {
        return showingBrowser_ || notices_->hasAlert() || settings_->showingLoginPrompt() ||
               openPanel_->isOpen();
    }
    OpenPanelModel* openPanel() const { return openPanel_; }
    WindowNotices* notices() const { return notices_; }
    SettingsCardModel* settings() const { return settings_; }
    // The "Apply Wallpapers" command's key and the Apply button's, as this platform writes them
    // ("Ctrl+Shift+S" here, "⇧⌘S" on a Mac).
    static QKeySequence applyCommandSequence();
    static QKeySequence applyButtonSequence();
    static QString applyCommandKeys();
    static QString applyButtonHelp();

    // The switch handlers: each runs when the bound value changes.
    void setPaused(bool paused);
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

    void syncCardsFromSwitcher();
    void autoReapplySavedChoices(bool force);

signals:
    void imagesChanged();
    void statusChanged();
    void pausedChanged();
    void showingSettingsChanged();
    void showingBrowserChanged();
    void sheetOpenChanged();

private:
    QString sessionNotice_;
    void setImages(QUrl desktop, QUrl login);
    void setApplying(bool applying);
    void setPausedQuietly(bool paused);
    void observeNotifications();
    QCoro::Task<void> runApply(QUrl desktop, QUrl login);
    // A file from the open panel or a drop: shown once it passes the pair's check, else the
    // reason is shown and the side keeps what it had.
    QCoro::Task<void> takeChosenFile(ImportTarget target, QUrl file);
    QCoro::Task<void> runAutoReapply(QUrl desktop, QUrl login);

    Platform& platform_;
    PairBackend& pair_;
    ShellServices& shell_;
    WallpaperViewportModel* desktopViewport_;
    WallpaperViewportModel* loginViewport_;

    QUrl desktopImage_;
    QUrl loginImage_;
    bool isApplying_ = false;
    bool didAutoReapply_ = false;
    bool isPaused_ = false;
    bool showingBrowser_ = false;
    bool showingSettings_ = false;
    OpenPanelModel* openPanel_ = new OpenPanelModel(platform_.paths, this);
    WindowNotices* notices_ = new WindowNotices(*platform_.scheduler, this);
    SettingsCardModel* settings_;
};

} // namespace plindo
