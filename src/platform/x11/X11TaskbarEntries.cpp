/*
 * Sets or reads the EWMH skip-taskbar state of a Qt window over Qt's own X connection.
 * `setVisible` asks the window manager by client message while the window is visible, and writes
 * the `_NET_WM_STATE` property itself while it is not. `isSkipped` reads that property. Without an
 * X connection or a native window, both do nothing and `isSkipped` returns false.
 */
#include "platform/x11/X11TaskbarEntries.h"

#include "platform/x11/X11Connection.h"

#include <QWindow>
#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

namespace plindo::x11 {

void X11TaskbarEntries::setVisible(QWindow& window, bool visible) {
    xcb_connection_t* c = X11Connection::get();
    // Checking `handle()` first keeps `winId()` from creating a native window as a side effect.
    if (!c || !window.handle())
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_atom_t netWmState = X11Connection::atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = X11Connection::atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (netWmState == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    if (window.isVisible()) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = visible ? 0 : 1; // remove or add
        event.data.data32[1] = skip;
        event.data.data32[3] = 1; // from a normal application
        // The request goes only to the first screen's root window.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // With propagate off and the substructure masks set, the request reaches the window
        // manager, which has selected redirection on the root.
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // An unmapped window's state is read by the window manager when it is mapped.
        std::vector<xcb_atom_t> current = X11Connection::atoms(c, id, netWmState);
        // The skip atom is removed and then added back at most once, so it never appears twice,
        // and the other states are kept. For example, [ABOVE, SKIP] with `visible` true becomes
        // [ABOVE].
        current.erase(std::remove(current.begin(), current.end(), skip), current.end());
        if (!visible)
            current.push_back(skip);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(current.size()), current.data());
    }
    // Either request is only queued until this flush.
    xcb_flush(c);
}

// Reads only the property, so on a mapped window this gives the state as last written by whoever
// set it.
bool X11TaskbarEntries::isSkipped(QWindow& window) const {
    xcb_connection_t* c = X11Connection::get();
    if (!c || !window.handle())
        return false;
    const xcb_atom_t skip = X11Connection::atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const auto current = X11Connection::atoms(c, xcb_window_t(window.winId()),
                                              X11Connection::atom(c, "_NET_WM_STATE"));
    return std::find(current.begin(), current.end(), skip) != current.end();
}

} // namespace plindo::x11
