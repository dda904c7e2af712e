#pragma once

class QWindow;

namespace plindo::x11 {

// Makes a window a desktop-level window under an EWMH window manager on X11: desktop window type,
// left out of task lists and pagers, and on every workspace. Does nothing on other platforms
// (the offscreen platform of tests, Wayland).
class X11DesktopHints {
public:
    // Call before the window's native window exists: sets the type Qt reads at creation.
    static void prepare(QWindow& window);
    // Call after `create()` and before the first `show()`: Qt keeps extra states it finds on an
    // unmapped window and the window manager reads them at mapping.
    static void apply(QWindow& window);
};

} // namespace plindo::x11
