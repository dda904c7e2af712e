/*
 * Marks Plindo's windows as an X11 desktop. `prepare` sets the window type that Qt reads when it
 * creates the native window, so it has to run before then. `apply` needs the native window id, and
 * adds the skip-taskbar, skip-pager and sticky states plus the all-workspaces desktop. Both do
 * nothing off Qt's xcb platform.
 */
#include "platform/x11/X11DesktopHints.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

namespace plindo::x11 {

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Qt's xcb platform reads this dynamic property when it creates the native window; 0x2 is its
// "desktop" window type (_NET_WM_WINDOW_TYPE_DESKTOP).
constexpr int desktopWindowType = 0x2;
constexpr uint32_t allWorkspaces = 0xFFFFFFFFu;

} // namespace

void X11DesktopHints::prepare(QWindow& window) {
    if (onX11())
        window.setProperty("_q_xcb_wm_window_type", desktopWindowType);
}

void X11DesktopHints::apply(QWindow& window) {
    if (!onX11())
        return;
    xcb_connection_t* c = X11Connection::get();
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_atom_t netWmState = X11Connection::atom(c, "_NET_WM_STATE");
    // Keep whatever is already there.
    std::vector<xcb_atom_t> states = X11Connection::atoms(c, id, netWmState);
    // Atoms the server did not return are skipped, and states already present are not added twice,
    // so repeated calls leave the list the same.
    for (const char* name :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}) {
        const xcb_atom_t a = X11Connection::atom(c, name);
        if (a != XCB_ATOM_NONE && std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    // `allWorkspaces` is the EWMH value that puts the window on every workspace.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, X11Connection::atom(c, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allWorkspaces);
    // Sends the two property changes to the server now.
    xcb_flush(c);
}

} // namespace plindo::x11
