// Which windows hide a display's desktop, on two displays side by side.
#include "platform/CoveringRule.h"

#include <gtest/gtest.h>

using namespace plindo;

namespace {

// The second display starts at x = 1920, where the first ends, and is smaller.
const QRect display1(0, 0, 1920, 1080);
const QRect display2(1920, 0, 1280, 720);

// Only windows flagged full-screen or maximized take part; a normal window is ignored however
// large it is.
StackedWindow fullScreen(QRect frame) {
    StackedWindow w;
    w.frame = frame;
    w.fullScreen = true;
    return w;
}

StackedWindow maximized(QRect frame) {
    StackedWindow w;
    w.frame = frame;
    w.maximized = true;
    return w;
}

} // namespace

TEST(CoveringRule, TableOfWindows) {
    struct Case {
        const char* name;
        QList<StackedWindow> windows;
        bool covers1;
        bool covers2;
    };
    StackedWindow ours = fullScreen(display1);
    ours.ownApplication = true;
    StackedWindow minimized = fullScreen(display1);
    minimized.minimized = true;
    StackedWindow normalButHuge;
    normalButHuge.frame = QRect(-10, -10, 4000, 2000);
    // Windows can cover a display together. 0–959 plus 960–1919 covers it, but starting the second
    // at 961 leaves column 960 open. A window slightly larger than the display still covers it.
    // Windows of the application itself and minimized windows never count.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"full-screen on display 1 only", {fullScreen(display1)}, true, false},
        {"full-screen on display 2 only", {fullScreen(display2)}, false, true},
        {"maximized window covering", {maximized(display2.adjusted(-4, -4, 4, 4))}, false, true},
        {"one pixel short", {fullScreen(display1.adjusted(0, 0, -1, 0))}, false, false},
        {"one pixel short at the top", {maximized(display1.adjusted(0, 1, 0, 0))}, false, false},
        {"two windows together",
         {maximized(QRect(0, 0, 960, 1080)), maximized(QRect(960, 0, 960, 1080))},
         true,
         false},
        {"two windows with a gap between",
         {maximized(QRect(0, 0, 960, 1080)), maximized(QRect(961, 0, 959, 1080))},
         false,
         false},
        {"a window of Plindo itself", {ours}, false, false},
        {"a minimized window", {minimized}, false, false},
        {"a normal window however large", {normalButHuge}, false, false},
        {"one window spanning both", {fullScreen(display1.united(display2))}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoveringRule::covers(display1, c.windows), c.covers1) << c.name;
        EXPECT_EQ(CoveringRule::covers(display2, c.windows), c.covers2) << c.name;
    }
}

TEST(CoveringRule, DesktopAreaLeavesOutPanels) {
    struct Case {
        QRect display;
        QRect workArea;
        QRect area;
    };
    // Going by these rows, the work area is used only when it lies inside the display. An empty
    // one, one on the other display, or one spanning both displays gives the whole display.
    const Case cases[] = {
        {display1, QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1040)}, // a panel at the bottom
        {display1, QRect(), display1},                                // no work area published
        {display2, QRect(0, 0, 1920, 1040), display2},                // work area elsewhere
        {display1, QRect(0, 0, 3200, 1080), display1},                // spans both displays
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveringRule::desktopArea(c.display, c.workArea), c.area);
}

TEST(CoveringRule, AnEmptyAreaIsNeverCovered) {
    // An empty display rectangle is not covered, even by a full-screen window.
    EXPECT_FALSE(CoveringRule::covers(QRect(), {fullScreen(display1)}));
}
