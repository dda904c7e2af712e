/*
 * Gives the application's X11 connection from Qt's native interface and interns atoms on it.
 */
#include "platform/host/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace plindo::host {

// Null on every platform but xcb, and when Qt offers no X11 interface.
xcb_connection_t* X11Connection::get() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Connection::atom(xcb_connection_t* connection, const char* name) {
    // Waits for the server's reply; only_if_exists is 0, so a missing atom is created.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

} // namespace plindo::host
