/*
 * Backs the settings card. Launch at login and dock hiding mirror the shell and are re-read on
 * appear, while the video-pausing settings read and write through the pair backend. Turning launch
 * at login on raises a prompt when the shell has it off. Confirming enables the login item, and on
 * failure turns the switch back off and shows an alert; declining simply turns it off.
 */
#include "ui/SettingsCardModel.h"

#include "platform/Scheduler.h"
#include "ui/PairBackend.h"
#include "ui/ShellServices.h"
#include "ui/WindowNotices.h"

namespace plindo {

SettingsCardModel::SettingsCardModel(PairBackend& pair, ShellServices& shell, Scheduler& scheduler,
                                     WindowNotices& notices, std::optional<QString> shortVersion,
                                     QObject* parent)
    : QObject(parent), pair_(pair), shell_(shell), scheduler_(scheduler), notices_(notices),
      version_(shortVersion && !shortVersion->isEmpty() ? *shortVersion : fallbackVersion) {}

void SettingsCardModel::appear() {
    // The quiet setter only mirrors the shell, so appear never raises the prompt or calls back
    // into the shell.
    setLaunchAtLoginQuietly(shell_.isLoginItemEnabled());
    if (hideDockIcon_ != shell_.isDockIconHidden()) {
        hideDockIcon_ = shell_.isDockIconHidden();
        emit hideDockIconChanged();
    }
}

void SettingsCardModel::setLaunchAtLoginQuietly(bool on) {
    if (launchAtLogin_ == on)
        return;
    launchAtLogin_ = on;
    emit launchAtLoginChanged();
}

void SettingsCardModel::setShowingLoginPrompt(bool showing) {
    // Emits even when the value is unchanged.
    showingLoginPrompt_ = showing;
    emit showingLoginPromptChanged();
}

void SettingsCardModel::setLaunchAtLogin(bool on) {
    if (launchAtLogin_ == on)
        return;
    setLaunchAtLoginQuietly(on);
    // If the shell already has the login item, no prompt is needed and the switch just follows.
    // Turning it off disables the item at once; the result is dropped, so the switch stays off
    // either way.
    if (on) {
        if (!shell_.isLoginItemEnabled())
            setShowingLoginPrompt(true);
    } else {
        const Result<void> ignored = shell_.disableLoginItem();
        (void)ignored;
    }
}

void SettingsCardModel::confirmLoginPrompt() {
    setShowingLoginPrompt(false);
    const Result<void> result = shell_.enableLoginItem();
    if (!result) {
        setLaunchAtLoginQuietly(false);
        const QString text = result.error().localizedDescription();
        // When systemTerms_ is set, it rewrites the error text before the alert shows it.
        notices_.showAlert(loginItemFailedTitle, systemTerms_ ? systemTerms_(text) : text);
    }
}

void SettingsCardModel::declineLoginPrompt() {
    setShowingLoginPrompt(false);
    setLaunchAtLoginQuietly(false);
}

void SettingsCardModel::setHideDockIcon(bool hidden) {
    if (hideDockIcon_ == hidden)
        return;
    hideDockIcon_ = hidden;
    emit hideDockIconChanged();
    shell_.setDockIconHidden(hidden);
    // After hiding the dock icon, a request to show the main window is queued through the
    // scheduler, with this model as its context.
    if (hidden)
        scheduler_.post(this, [this] { shell_.showMainWindow(); });
}

bool SettingsCardModel::pauseVideoWhenCovered() const {
    return pair_.pausesVideoWhenCovered();
}

bool SettingsCardModel::pauseVideoOnBattery() const {
    return pair_.pausesVideoOnBattery();
}

void SettingsCardModel::setPauseVideoWhenCovered(bool pauses) {
    // The comparison reads the backend each time, not a cached copy. Both pausing settings share
    // the one videoPausingChanged signal.
    if (pauses == pair_.pausesVideoWhenCovered())
        return;
    pair_.setPausesVideoWhenCovered(pauses);
    emit videoPausingChanged();
}

void SettingsCardModel::setPauseVideoOnBattery(bool pauses) {
    if (pauses == pair_.pausesVideoOnBattery())
        return;
    pair_.setPausesVideoOnBattery(pauses);
    emit videoPausingChanged();
}

} // namespace plindo
