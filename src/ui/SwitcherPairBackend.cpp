/*
 * Implements PairBackend by forwarding each call to the WallpaperSwitcher it holds. Most members
 * pass straight through. applyAndArm turns URLs into optional desktop and login sources, and
 * checkedChoice tags the file as video or not before the switcher checks it.
 */
#include "ui/SwitcherPairBackend.h"

#include "core/VideoFiles.h"
#include "core/WallpaperSwitcher.h"

namespace plindo {

std::optional<QUrl> SwitcherPairBackend::savedDesktopURL() const {
    return switcher_.savedDesktopURL();
}
std::optional<QUrl> SwitcherPairBackend::savedLoginURL() const {
    return switcher_.savedLoginURL();
}
bool SwitcherPairBackend::isPaused() const {
    return switcher_.isPaused();
}
void SwitcherPairBackend::setPaused(bool paused) {
    switcher_.setPaused(paused);
}
bool SwitcherPairBackend::pausesVideoWhenCovered() const {
    return switcher_.pausesVideoWhenCovered();
}
void SwitcherPairBackend::setPausesVideoWhenCovered(bool pauses) {
    switcher_.setPausesVideoWhenCovered(pauses);
}
bool SwitcherPairBackend::pausesVideoOnBattery() const {
    return switcher_.pausesVideoOnBattery();
}
void SwitcherPairBackend::setPausesVideoOnBattery(bool pauses) {
    switcher_.setPausesVideoOnBattery(pauses);
}
bool SwitcherPairBackend::hasReappliedAtLaunch() const {
    return switcher_.hasReappliedAtLaunch();
}

// DesktopSource::infer and LoginSource::infer pick each side's source kind from its URL.
// legacyInstall is handed on unchanged, and the switcher's result comes back as is.
QCoro::Task<Result<QString>> SwitcherPairBackend::applyAndArm(QUrl desktop, QUrl login,
                                                              bool legacyInstall) {
    // An empty side is not given: the switcher keeps the saved one or falls back on the picture
    // the system shows now.
    std::optional<DesktopSource> desktopSide;
    if (!desktop.isEmpty())
        desktopSide = DesktopSource::infer(desktop);
    std::optional<LoginSource> loginSide;
    if (!login.isEmpty())
        loginSide = LoginSource::infer(login);
    QCoro::Task<Result<QString>> applying =
        switcher_.applyAndArm(desktopSide, loginSide, legacyInstall);
    Result<QString> result = co_await applying;
    co_return result;
}

std::optional<QUrl> SwitcherPairBackend::currentLoginImageURL() const {
    // Asks the switcher's service, passing the saved login URL, which is nullopt when none is
    // saved.
    return switcher_.service().currentLoginImageURL(switcher_.savedLoginURL());
}

QCoro::Task<Result<QUrl>> SwitcherPairBackend::checkedChoice(QUrl file) {
    // Whether the file counts as video comes from isVideoFile, so the switcher checks it either as
    // a video or as a still.
    return switcher_.checkedFile(file, isVideoFile(file));
}

} // namespace plindo
