#pragma once

class QWindow;

namespace plindo {

// The host's stand-in for the Dock icon: a window's entry in the desktop's task list, shown or
// left out through the EWMH skip-taskbar state. Does nothing off X11 (the offscreen platform of
// tests, Wayland) or before the window has a native window.
class TaskbarEntry {
public:
    static void setVisible(QWindow& window, bool visible);
    // Whether the window is currently left out of the task list (false off X11).
    static bool isSkipped(QWindow& window);
};

} // namespace plindo
