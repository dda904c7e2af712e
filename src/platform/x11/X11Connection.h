#pragma once

#include <vector>
#include <xcb/xcb.h>

namespace plindo::x11 {

// The application's X11 connection and atoms, for the few window hints Qt has no API for.
class X11Connection {
public:
    // The connection when the application runs on Qt's xcb platform, else null (offscreen,
    // Wayland).
    static xcb_connection_t* get();
    // The atom named `name`, or XCB_ATOM_NONE when the server does not answer.
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name);
    // The atoms held in `window`'s ATOM-typed `property` (such as _NET_WM_STATE); empty when the
    // property is missing or of another type.
    static std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property);
};

} // namespace plindo::x11
