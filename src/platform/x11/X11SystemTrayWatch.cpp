/*
 * Opens a second X connection, selects structure events on every screen's root window, and interns
 * the MANAGER atom and one tray selection atom per screen. After that, each time the socket is
 * readable, `readEvents` drains the queue and emits `trayAppeared` once per batch that holds a
 * MANAGER client message naming one of those selections. `Connection` owns the xcb connection and
 * the notifier. `x_` is set only once setup has got through every early return, so `isWatching` is
 * false whenever setup stopped short.
 */
#include "platform/x11/X11SystemTrayWatch.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace plindo::x11 {

struct X11SystemTrayWatch::Connection {
    xcb_connection_t* c = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    xcb_atom_t manager = XCB_ATOM_NONE;
    // `_NET_SYSTEM_TRAY_S<n>` of every screen.
    std::vector<xcb_atom_t> selections;

    // The notifier goes first, so it no longer watches the descriptor once `xcb_disconnect` closes
    // it.
    ~Connection() {
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }
};

X11SystemTrayWatch::X11SystemTrayWatch(QObject* parent) : SystemTrayWatch(parent) {
    // Qt's status item docks only on the X server Qt itself talks to.
    if (!X11Connection::get())
        return;
    // On any early return below, `x` is dropped and its destructor disconnects whatever was
    // opened.
    auto x = std::make_unique<Connection>();
    x->c = xcb_connect(nullptr, nullptr);
    if (!x->c || xcb_connection_has_error(x->c))
        return;
    x->manager = X11Connection::atom(x->c, "MANAGER");
    // ClientMessages sent with StructureNotify as their mask reach clients that selected that mask
    // on the root, so this one mask is enough to see MANAGER.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    int number = 0;
    // Screens are counted from 0 in setup order, so the first root's selection is
    // `_NET_SYSTEM_TRAY_S0`.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c)); it.rem;
         xcb_screen_next(&it), ++number) {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(number);
        x->selections.push_back(X11Connection::atom(x->c, name.constData()));
        xcb_change_window_attributes(x->c, it.data->root, XCB_CW_EVENT_MASK, &rootEvents);
    }
    xcb_flush(x->c);
    // Without a MANAGER atom no message could match, so no notifier is made and `x_` stays empty.
    if (x->manager == XCB_ATOM_NONE)
        return;
    x->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &X11SystemTrayWatch::readEvents);
    x_ = std::move(x);
    // Events read along with the atoms' replies are not announced by the socket.
    readEvents();
}

X11SystemTrayWatch::~X11SystemTrayWatch() = default;

void X11SystemTrayWatch::readEvents() {
    if (!x_)
        return;
    bool appeared = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->c)) {
        // The top bit marks events delivered by SendEvent, which is how a tray's MANAGER message
        // arrives; masking it off lets those events match.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // In a MANAGER message `data32[1]` is the selection atom taken. A message naming a
            // selection of another kind is ignored.
            appeared |= message->type == x_->manager && message->format == 32 &&
                        std::find(x_->selections.begin(), x_->selections.end(),
                                  message->data.data32[1]) != x_->selections.end();
        }
        // xcb hands out events allocated with malloc, so they are released with `free`.
        std::free(event);
    }
    // A lost connection only ends the watching; the status item stays as it is.
    if (xcb_connection_has_error(x_->c))
        x_.reset();
    // This runs after a possible reset, so a tray seen in the last batch is still announced.
    if (appeared)
        emit trayAppeared();
}

} // namespace plindo::x11
