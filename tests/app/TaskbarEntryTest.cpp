/*
 * Tests that TaskbarEntry::setVisible sets the taskbar-skip state of a QWindow and that isSkipped
 * reads it back. Off the xcb platform, both calls have no effect and isSkipped stays false. Under
 * X11, changes reach the window manager asynchronously, so each check polls with waitUntil and a
 * timeout.
 */
#include "app/TaskbarEntry.h"

#include "support/Await.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

TEST(TaskbarEntry, NothingHappensOffX11) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "covered by the X11 case";
    QWindow window;
    window.create();
    TaskbarEntry::setVisible(window, false);
    EXPECT_FALSE(TaskbarEntry::isSkipped(window));
}

// Runs under a real X server with an EWMH window manager (scripts/xvfb-session with
// QT_QPA_PLATFORM=xcb).
TEST(TaskbarEntry, LeftOutBeforeMappingAndTakenBackWhileShown) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    QWindow window;
    window.resize(200, 100);
    window.create();
    TaskbarEntry::setVisible(window, false);
    EXPECT_TRUE(TaskbarEntry::isSkipped(window));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }, 5000));
    // The skip state set before the window was shown must still hold after the window manager has
    // mapped it.
    EXPECT_TRUE(waitUntil([&] { return TaskbarEntry::isSkipped(window); }, 2000));
    TaskbarEntry::setVisible(window, true);
    EXPECT_TRUE(waitUntil([&] { return !TaskbarEntry::isSkipped(window); }, 3000));
    TaskbarEntry::setVisible(window, false);
    EXPECT_TRUE(waitUntil([&] { return TaskbarEntry::isSkipped(window); }, 3000));
}

} // namespace
