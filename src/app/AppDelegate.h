#pragma once

#include <QObject>
#include <functional>

namespace plindo {

// The application's outer lifecycle: the launch sequence, the attach retries for the main window's
// delegate, the quit event handler and termination. Every step it takes is one of `Steps`, so the
// sequence can be checked on its own; the composition root wires the steps to the real managers.
// Lives on the main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Steps {
        std::function<void()> registerQuitHandler; // route the system's quit requests here
        std::function<void()> installStatusItem;   // MenuBarManager::install
        std::function<void()> applyDockIcon;       // DockIconManager::apply
        std::function<void()> reapplyAtLaunch;     // WallpaperSwitcher::reapplyAtLaunchIfNeeded
        std::function<void()> attachToMainWindow;  // MenuBarManager::attachToMainWindowIfNeeded
        std::function<bool()> hasMainWindow;       // MenuBarManager::mainWindow is set
        std::function<bool()> launchedByUser;      // the launch carried the open-application event
        std::function<void()> hideMainWindowQuietly; // MenuBarManager::hideMainWindowQuietly
        std::function<void()> markTerminating;       // the window delegate's isTerminating = true
        std::function<void()> restoreDesktop;        // WallpaperSwitcher::restoreDesktopImage
        std::function<bool()> anyWindowHasSheet;     // an alert, open panel or sheet is up
        std::function<void()> terminate;             // leave the event loop normally
        std::function<void(int)> exitProcess;        // end the process at once
        // Delayed work on the main thread, held weakly through the context.
        std::function<void(int delayMs, QObject* context, std::function<void()>)> after;
    };

    // At most this many attach attempts run in the life of the process.
    static constexpr int maxAttachAttempts = 15;
    static constexpr int attachRetryMs = 200;

    explicit AppDelegate(Steps steps, QObject* parent = nullptr);

    void applicationDidFinishLaunching();
    // Answers whether termination may proceed now; always yes, after marking the window delegate.
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    // The quit request of the system (log out, restart, shut down, a script).
    void handleQuitEvent();

    int attachAttempts() const { return attachAttempts_; }

private:
    void attachWindowDelegate();

    Steps steps_;
    int attachAttempts_ = 0;
};

} // namespace plindo
