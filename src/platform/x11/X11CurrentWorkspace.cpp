/*
 * Reads the current EWMH workspace from the default screen's root window over a private xcb
 * connection, with a mutex serializing every request on it.
 */
#include "platform/x11/X11CurrentWorkspace.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace plindo::x11 {

X11CurrentWorkspace::X11CurrentWorkspace() {
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection_))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Walks the setup's screens up to the index that `xcb_connect` reported for $DISPLAY. If the
    // connection failed, `root_` stays 0 and `number` answers 0.
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == screen)
            root_ = it.data->root;
}

X11CurrentWorkspace::~X11CurrentWorkspace() {
    if (connection_)
        xcb_disconnect(connection_);
}

int X11CurrentWorkspace::number() const {
    QMutexLocker lock(&mutex_);
    if (!root_)
        return 0;
    // The atom is interned on every call, which adds a round trip each time.
    const xcb_atom_t property = x11::X11Connection::atom(connection_, "_NET_CURRENT_DESKTOP");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, property, XCB_ATOM_CARDINAL, 0, 1),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    // 0 is both the first workspace and the answer when nothing can be read.
    return int(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

} // namespace plindo::x11
