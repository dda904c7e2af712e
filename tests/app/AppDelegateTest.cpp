/*
 * Drives `AppDelegate` with fake steps that log their names into `steps`. A `ManualScheduler`
 * clock makes retry timing checkable to the exact millisecond. The tests cover the launch order,
 * the attach retry schedule and its early stop, and both quit paths.
 */
#include "app/AppDelegate.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using namespace std::chrono_literals;

namespace {

// Records every step the delegate takes, in order, against a manual clock.
struct Harness {
    ManualScheduler clock;
    QStringList steps;
    bool byUser = true;
    bool sheet = false;
    bool windowAttached = false;
    // When set, the window appears at this many milliseconds after launch and the attach that runs
    // after it (on the next turn of the main queue) finds it.
    std::optional<qint64> windowAppearsAtMs;
    // Declared after `clock`, so the clock already exists when its start time is read.
    qint64 startMs = clock.now().toMSecsSinceEpoch();
    std::optional<int> exitStatus;
    QList<qint64> attachTimes;
    std::unique_ptr<AppDelegate> delegate;

    qint64 elapsed() const { return clock.now().toMSecsSinceEpoch() - startMs; }

    Harness() {
        AppDelegate::Steps s;
        s.registerQuitHandler = [this] { steps << "registerQuitHandler"; };
        s.installStatusItem = [this] { steps << "install"; };
        s.applyDockIcon = [this] { steps << "dock"; };
        s.reapplyAtLaunch = [this] { steps << "reapply"; };
        // Logs each attempt's time. Only an attempt at or after `windowAppearsAtMs` starts the
        // attach, and it is posted, so `hasMainWindow` turns true one queue turn later.
        s.attachToMainWindow = [this] {
            attachTimes << elapsed();
            if (windowAttached || !windowAppearsAtMs || elapsed() < *windowAppearsAtMs)
                return;
            clock.post(nullptr, [this] { windowAttached = true; });
        };
        s.hasMainWindow = [this] { return windowAttached; };
        s.launchedByUser = [this] { return byUser; };
        s.hideMainWindowQuietly = [this] { steps << "hide"; };
        s.markTerminating = [this] { steps << "markTerminating"; };
        s.restoreDesktop = [this] { steps << "restore"; };
        s.anyWindowHasSheet = [this] { return sheet; };
        // Plays the platform's part: asks the delegate whether to terminate, then tells it that
        // termination is happening.
        s.terminate = [this] {
            steps << "terminate";
            if (delegate->applicationShouldTerminate())
                delegate->applicationWillTerminate();
        };
        s.exitProcess = [this](int status) {
            steps << "exit";
            exitStatus = status;
        };
        // The delegate's delays run on the manual clock, so `advance` fires them in time order.
        s.after = [this](int ms, QObject* context, std::function<void()> work) {
            clock.after(std::chrono::milliseconds(ms), context, std::move(work));
        };
        delegate = std::make_unique<AppDelegate>(std::move(s));
    }
};

} // namespace

TEST(AppDelegate, LaunchRunsItsStepsInOrderAndHidesOnlyWithoutTheUsersLaunch) {
    for (bool byUser : {true, false}) {
        Harness h;
        h.byUser = byUser;
        h.delegate->applicationDidFinishLaunching();
        QStringList expected{"registerQuitHandler", "install", "dock", "reapply"};
        if (!byUser)
            expected << "hide";
        EXPECT_EQ(h.steps, expected) << "byUser=" << byUser;
    }
}

TEST(AppDelegate, AttachRetriesStopAtExactlyFifteenTwoTenthsApart) {
    Harness h;
    h.delegate->applicationDidFinishLaunching();
    h.clock.advance(10s);
    // Fifteen attempts at 0, 200, …, 2800 ms, with nothing left queued afterwards.
    ASSERT_EQ(h.delegate->attachAttempts(), 15);
    ASSERT_EQ(h.attachTimes.size(), 15);
    for (int i = 0; i < h.attachTimes.size(); ++i)
        EXPECT_EQ(h.attachTimes[i], i * 200);
    EXPECT_EQ(h.clock.pendingCount(), 0u);
}

TEST(AppDelegate, AttachStopsOnceTheWindowIsFound) {
    Harness h;
    h.windowAppearsAtMs = 500;
    h.delegate->applicationDidFinishLaunching();
    h.clock.advance(5s);
    // The attempt at 0.6 s starts the attach, done on the next turn; the one at 0.8 s finds it.
    EXPECT_EQ(h.attachTimes, (QList<qint64>{0, 200, 400, 600, 800}));
    EXPECT_TRUE(h.windowAttached);
}

TEST(AppDelegate, QuitWithASheetRestoresAndExitsZeroWithoutTermination) {
    Harness h;
    h.sheet = true;
    h.delegate->handleQuitEvent();
    // An open sheet skips termination: the desktop is restored and the process exits directly.
    EXPECT_EQ(h.steps, (QStringList{"restore", "exit"}));
    EXPECT_EQ(h.exitStatus, 0);
}

TEST(AppDelegate, QuitWithoutASheetTerminatesThroughTheCallbacks) {
    Harness h;
    h.delegate->handleQuitEvent();
    EXPECT_EQ(h.steps, (QStringList{"terminate", "markTerminating", "restore"}));
    // `exitProcess` is never called on this path, so no status is recorded.
    EXPECT_FALSE(h.exitStatus);
}
