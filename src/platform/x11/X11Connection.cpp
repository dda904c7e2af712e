/*
 * Static helpers over xcb: the application's own Qt connection when running on X11, interning one
 * atom, and reading an ATOM-list property. Each helper frees the reply it receives.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace plindo::x11 {

xcb_connection_t* X11Connection::get() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Connection::atom(xcb_connection_t* connection, const char* name) {
    // `only_if_exists` is 0, so the server creates the atom if it does not exist yet; the call
    // blocks until the reply arrives.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

std::vector<xcb_atom_t> X11Connection::atoms(xcb_connection_t* connection, xcb_window_t window,
                                             xcb_atom_t property) {
    std::vector<xcb_atom_t> result;
    // Asks for at most 1024 32-bit values. The value length comes back in bytes, hence the
    // division by 4 when copying.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            result.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return result;
}

} // namespace plindo::x11
