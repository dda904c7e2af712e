#pragma once

#include <QList>
#include <QRect>

namespace plindo {

// One top-level window as the window manager stacks it, in the coordinates of its screen's root.
struct StackedWindow {
    QRect frame; // the outer rectangle, decorations included
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false; // iconified, or not viewable (e.g. on another workspace)
    bool ownApplication = false;
};

// Whether a display's desktop is hidden: the windows of other applications that are on screen and
// full-screen or maximized together cover every pixel of its desktop area. Any other window
// (a normal one, however large, a minimized one, one of our own) leaves it seen.
class CoveringRule {
public:
    static bool covers(const QRect& desktopArea, const QList<StackedWindow>& windows);

    // The part of `display` the desktop can show: inside the work area the window manager
    // publishes (the display less its panels), or the whole display when the work area is unknown
    // or leaves nothing of it.
    static QRect desktopArea(const QRect& display, const QRect& workArea);
};

} // namespace plindo
