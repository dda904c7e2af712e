#include "app/AppDelegate.h"

namespace plindo {

AppDelegate::AppDelegate(Steps steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps)) {}

void AppDelegate::applicationDidFinishLaunching() {
    steps_.registerQuitHandler();
    steps_.installStatusItem();
    steps_.applyDockIcon();
    steps_.reapplyAtLaunch();
    attachWindowDelegate();
    if (!steps_.launchedByUser())
        steps_.hideMainWindowQuietly();
}

void AppDelegate::attachWindowDelegate() {
    if (attachAttempts_ >= maxAttachAttempts)
        return;
    ++attachAttempts_;
    steps_.attachToMainWindow();
    if (steps_.hasMainWindow())
        return;
    steps_.after(attachRetryMs, this, [this] { attachWindowDelegate(); });
}

bool AppDelegate::applicationShouldTerminate() {
    steps_.markTerminating();
    return true;
}

void AppDelegate::applicationWillTerminate() {
    steps_.restoreDesktop();
}

void AppDelegate::handleQuitEvent() {
    // A sheet would hold up the normal termination path, which must never wait at log out: hand the
    // desktop back here and leave at once.
    if (steps_.anyWindowHasSheet()) {
        steps_.restoreDesktop();
        steps_.exitProcess(0);
        return;
    }
    steps_.terminate();
}

} // namespace plindo
