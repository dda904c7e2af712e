// A hidden window stops its animations: whatever the main window was doing when it was hidden (a
// progress indicator turning, a toast dropping in, the settings card opening, the browser loading),
// Qt's animation driver stops ticking soon after, since every tick wakes the app. The driver here
// is advanced by hand, so "soon" is counted in frames, not waited for.
#include "support/MainWindowScene.h"
#include "support/ManualAnimationDriver.h"
#include "ui/ContentViewModel.h"
#include "ui/ImportTarget.h"
#include "ui/SystemWallpaperBrowserModel.h"
#include "ui/WallpaperViewportModel.h"
#include "ui/WindowNotices.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Longer than the longest transition the window runs (a toast's 300 ms drop) and far shorter than
// an endless animation.
constexpr int framesToRest = 60;

// The window shown, with its first frame drawn when `drawn`; a window hidden at a login start is
// often hidden before its first frame on a busy machine.
void showWindow(QQuickWindow& window, bool drawn) {
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    if (!drawn)
        return;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(swapped.count() > 0 || swapped.wait(5000));
}

struct State {
    const char* name;
    std::function<void(MainWindowScene&)> before; // before the window is made
    std::function<void(MainWindowScene&, MainWindow&)> enter;
    std::function<void(MainWindowScene&)> leave = [](MainWindowScene&) {};
};

// A movie whose poster never comes keeps the desktop preview's progress indicator up.
void posterlessMovie(MainWindowScene& s) {
    s.pair.savedDesktop = QUrl::fromLocalFile(s.dir.filePath("Waves.mov"));
    s.pair.savedLogin = s.lake;
    s.pair.reappliedAtLaunch = true;
}

const State states[] = {
    {"preview in progress", posterlessMovie, [](MainWindowScene&, MainWindow&) {}},
    {"preview progress just ended", posterlessMovie,
     [](MainWindowScene& s, MainWindow& w) {
         ASSERT_TRUE(w.model()->desktopViewport()->showsProgress());
         w.model()->setImage(ImportTarget::Desktop, s.desert);
         ASSERT_FALSE(w.model()->desktopViewport()->showsProgress());
     }},
    {"applying", [](MainWindowScene& s) { s.savePair(); },
     [](MainWindowScene&, MainWindow& w) {
         w.model()->setImage(ImportTarget::Desktop, w.model()->loginImage());
         w.model()->applyWallpapers();
         ASSERT_TRUE(w.model()->isApplying());
     }},
    {"apply just finished", [](MainWindowScene& s) { s.savePair(); },
     [](MainWindowScene& s, MainWindow& w) {
         w.model()->setImage(ImportTarget::Desktop, w.model()->loginImage());
         w.model()->applyWallpapers();
         s.pair.finish(0);
         ASSERT_TRUE(QTest::qWaitFor([&] { return !w.model()->isApplying(); }));
     }},
    {"toast dropping in", [](MainWindowScene& s) { s.savePair(); },
     [](MainWindowScene&, MainWindow& w) {
         w.model()->notices()->showToast(QStringLiteral("Swapped"));
     }},
    {"settings card opening", [](MainWindowScene& s) { s.savePair(); },
     [](MainWindowScene&, MainWindow& w) { w.model()->setSettingsVisible(true); }},
    {"browser loading", [](MainWindowScene& s) { s.savePair(); },
     [](MainWindowScene& s, MainWindow& w) {
         s.browser.gate.lock(); // a slow scan
         w.model()->setShowingBrowser(true);
         ASSERT_FALSE(w.browser()->hasLoaded());
     },
     [](MainWindowScene& s) { s.browser.gate.unlock(); }},
};

TEST(WindowAnimation, HidingTheWindowInAnyAnimatedStateStopsTheAnimationDriver) {
    for (const State& state : states) {
        for (const bool drawn : {false, true}) {
            // Minimised is as unseen as hidden.
            for (const bool minimise : {false, true}) {
                SCOPED_TRACE(std::string(state.name) +
                             (drawn ? ", after the first frame" : ", before the first frame") +
                             (minimise ? ", minimised" : ", hidden"));
                MainWindowScene scene;
                state.before(scene);
                auto window = scene.makeWindow();
                QQuickWindow* quick = window->quickWindow();
                ASSERT_NE(quick, nullptr);
                ManualAnimationDriver driver;
                showWindow(*quick, drawn);
                state.enter(scene, *window);
                if (minimise)
                    quick->showMinimized();
                else
                    quick->hide();
                EXPECT_TRUE(driver.runsDown(framesToRest))
                    << "still animating after " << framesToRest << " frames";
                state.leave(scene);
            }
        }
    }
}

// An Animator's GUI-side stand-in ticks until a rendered frame ends it, which a hidden window never
// draws: the window holds none, nor a style's control made of them, with the browser open too.
TEST(WindowAnimation, TheWindowHoldsNoAnimatorThatOnlyAFrameEnds) {
    MainWindowScene scene;
    scene.savePair();
    auto window = scene.makeWindow();
    QQuickWindow* quick = window->quickWindow();
    ASSERT_NE(quick, nullptr);
    showWindow(*quick, true);
    window->model()->setShowingBrowser(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->browser()->hasLoaded(); }));
    QStringList animators;
    for (QObject* object : quick->findChildren<QObject*>())
        if (object->inherits("QQuickAnimator") || object->inherits("QQuickBusyIndicator"))
            animators << QString::fromLatin1(object->metaObject()->className());
    EXPECT_EQ(animators.join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace
