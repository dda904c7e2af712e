#pragma once

#include <QMutex>

struct xcb_connection_t;

namespace plindo::x11 {

// The number of the workspace on screen, as the window manager publishes it on the root window
// (_NET_CURRENT_DESKTOP), read over a connection of its own to $DISPLAY. Safe from any thread.
class X11CurrentWorkspace {
public:
    X11CurrentWorkspace();
    ~X11CurrentWorkspace();
    X11CurrentWorkspace(const X11CurrentWorkspace&) = delete;
    X11CurrentWorkspace& operator=(const X11CurrentWorkspace&) = delete;

    // The workspace on screen; 0 without a display or a window manager that says.
    int number() const;

private:
    mutable QMutex mutex_;
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
};

} // namespace plindo::x11
