#pragma once

#include <xcb/xcb.h>

namespace plindo::host {

// The application's X11 connection and atoms, for the few window hints Qt has no API for.
class X11Connection {
public:
    // The connection when the application runs on Qt's xcb platform, else null (offscreen,
    // Wayland).
    static xcb_connection_t* get();
    // The atom named `name`, or XCB_ATOM_NONE when the server does not answer.
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name);
};

} // namespace plindo::host
