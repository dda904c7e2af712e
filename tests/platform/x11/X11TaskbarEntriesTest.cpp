/*
 * Tests X11TaskbarEntries on both sides of the platform check. Off xcb, setVisible(false) must
 * leave isSkipped false. Under X11, a window left out of the taskbar before it is mapped must stay
 * left out once shown, then be taken back and left out again while visible. Each test skips itself
 * on the other platform. Waits poll the event loop because the window manager applies the change
 * asynchronously.
 */
#include "platform/x11/X11TaskbarEntries.h"

#include "support/Await.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

TEST(X11TaskbarEntries, NothingHappensOffX11) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "covered by the X11 case";
    x11::X11TaskbarEntries taskbar;
    QWindow window;
    window.create();
    taskbar.setVisible(window, false);
    EXPECT_FALSE(taskbar.isSkipped(window));
}

// Runs under a real X server with an EWMH window manager (scripts/xvfb-session with
// QT_QPA_PLATFORM=xcb).
TEST(X11TaskbarEntries, LeftOutBeforeMappingAndTakenBackWhileShown) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    x11::X11TaskbarEntries taskbar;
    QWindow window;
    window.resize(200, 100);
    window.create();
    taskbar.setVisible(window, false);
    EXPECT_TRUE(taskbar.isSkipped(window));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return taskbar.isSkipped(window); }, 2000));
    taskbar.setVisible(window, true);
    EXPECT_TRUE(waitUntil([&] { return !taskbar.isSkipped(window); }, 3000));
    taskbar.setVisible(window, false);
    EXPECT_TRUE(waitUntil([&] { return taskbar.isSkipped(window); }, 3000));
}

} // namespace
