/*
 * Computes which displays other windows cover on X11. On each refresh it asks `areas_` for the
 * displays, then reads each distinct root's stacking list, each window's attributes and
 * properties, and the current work area over its own xcb connection, and hands them to
 * `CoveringRule`. The socket notifier feeds `readEvents`, which filters server events and folds
 * the relevant ones into one queued `refresh`. `changed` is emitted only when the covered set
 * differs from the last one. With no connection, at start or after a loss, `x_` is null and the
 * covered set is empty.
 */
#include "platform/x11/X11CoveredDisplays.h"

#include "platform/CoveringRule.h"
#include "platform/x11/X11Connection.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace plindo::x11 {

namespace {

// Frees an xcb reply (and the error, if the request failed) when it goes out of scope.
template <typename Reply> struct Owned {
    Reply* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // `std::free` of a null pointer does nothing, so freeing a reply or an error that never came
    // is harmless.
    ~Owned() {
        std::free(reply);
        std::free(error);
    }
    explicit operator bool() const { return reply != nullptr; }
    Reply* operator->() const { return reply; }
};

// Events asked of every listed client window: property changes for state and frame extents, and
// structure notify for configure, map, unmap and destroy.
constexpr uint32_t clientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// More windows than this on one screen are not looked at; a stacking list that long is not real.
constexpr uint32_t maximumWindows = 4096;

} // namespace

// Skips screens that `numberOf` does not number, screens without a platform handle, and any whose
// root resource reads as 0. The frame is the platform screen's geometry, not Qt's scaled one.
QList<X11CoveredDisplays::Area> X11CoveredDisplays::areasOf(const ScreenNumber& numberOf) {
    QList<Area> areas;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::optional<quint32> number = numberOf(screen);
        if (!number || !native || !screen->handle())
            continue;
        const auto root = quint32(reinterpret_cast<quintptr>(
            native->nativeResourceForScreen(QByteArrayLiteral("rootwindow"), screen)));
        if (root)
            areas.append({*number, root, screen->handle()->geometry()});
    }
    return areas;
}

// State of the private connection: the interned EWMH atoms, which windows already have event masks
// set, and whether the last refresh found a stacking list.
struct X11CoveredDisplays::Connection {
    xcb_connection_t* c = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    xcb_atom_t stacking = XCB_ATOM_NONE, state = XCB_ATOM_NONE, fullScreen = XCB_ATOM_NONE,
               maximizedV = XCB_ATOM_NONE, maximizedH = XCB_ATOM_NONE, hidden = XCB_ATOM_NONE,
               pid = XCB_ATOM_NONE, frameExtents = XCB_ATOM_NONE, workArea = XCB_ATOM_NONE,
               currentDesktop = XCB_ATOM_NONE;
    QSet<xcb_window_t> watchedRoots;
    // Client windows already given `clientEvents`, so the mask is sent only once per window.
    QSet<xcb_window_t> watchedClients;
    bool hasStackingList = false;

    // The notifier is reset first, before `xcb_disconnect` closes the socket it watches.
    ~Connection() {
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }

    // The 32-bit values of a property; none when it is missing or of another type.
    std::optional<std::vector<uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type, uint32_t count) {
        // Blocks for the reply. `count` is in 32-bit units, while the returned length is in bytes,
        // hence the division by 4.
        Owned<xcb_get_property_reply_t> r;
        r.reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, type, 0, count), &r.error);
        if (!r || r->format != 32 || r->type != type)
            return std::nullopt;
        std::vector<uint32_t> values;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.reply));
        values.assign(data, data + xcb_get_property_value_length(r.reply) / 4);
        return values;
    }

    // The windows of one screen, bottom to top. Sets `hasStackingList` when the list exists.
    QList<StackedWindow> windowsOf(xcb_window_t root) {
        // At most `maximumWindows` entries are read; a longer list is cut off there.
        const auto listed = cardinals(root, stacking, XCB_ATOM_WINDOW, maximumWindows);
        // The flag is ORed, not assigned, so one root with a list is enough for `isWatching` over
        // a refresh that spans several roots.
        hasStackingList |= listed.has_value();
        const std::vector<uint32_t> list = listed.value_or(std::vector<uint32_t>());

        struct Requests {
            xcb_window_t window;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t origin;
            xcb_get_property_cookie_t state, pid, extents;
        };
        std::vector<Requests> sent;
        sent.reserve(list.size());
        // Every request goes out before the first reply is read: one round trip for all windows.
        for (xcb_window_t w : list) {
            sent.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                            xcb_translate_coordinates(c, w, root, 0, 0),
                            xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64),
                            xcb_get_property(c, 0, w, pid, XCB_ATOM_CARDINAL, 0, 1),
                            xcb_get_property(c, 0, w, frameExtents, XCB_ATOM_CARDINAL, 0, 4)});
            // A newly listed window gets its event mask in the same batch as its requests.
            if (!watchedClients.contains(w)) {
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &clientEvents);
                watchedClients.insert(w);
            }
        }
        QList<StackedWindow> windows;
        QSet<xcb_window_t> present;
        for (const Requests& r : sent) {
            present.insert(r.window);
            Owned<xcb_get_window_attributes_reply_t> attributes;
            attributes.reply = xcb_get_window_attributes_reply(c, r.attributes, &attributes.error);
            Owned<xcb_get_geometry_reply_t> geometry;
            geometry.reply = xcb_get_geometry_reply(c, r.geometry, &geometry.error);
            Owned<xcb_translate_coordinates_reply_t> origin;
            origin.reply = xcb_translate_coordinates_reply(c, r.origin, &origin.error);
            Owned<xcb_get_property_reply_t> states, owner, extents;
            states.reply = xcb_get_property_reply(c, r.state, &states.error);
            owner.reply = xcb_get_property_reply(c, r.pid, &owner.error);
            extents.reply = xcb_get_property_reply(c, r.extents, &extents.error);
            // A window that went away between the list and these replies is simply left out.
            if (!attributes || !geometry || !origin)
                continue;

            StackedWindow window;
            // Geometry gives the size. The origin comes from translating (0,0) into root
            // coordinates, since geometry's own position is relative to the parent.
            window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            // _NET_FRAME_EXTENTS holds left, right, top and bottom, so the rectangle grows by the
            // decorations. For example, extents 2, 2, 30, 2 on an 800x600 window at (100,130) give
            // an 804x632 frame at (98,100).
            if (extents && extents->format == 32 &&
                xcb_get_property_value_length(extents.reply) == 16) {
                const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.reply));
                window.frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
            }
            // Any map state other than viewable counts as minimized, as does the hidden state
            // below.
            window.minimized = attributes->map_state != XCB_MAP_STATE_VIEWABLE;
            bool vertical = false, horizontal = false;
            if (states && states->format == 32) {
                const auto* atoms =
                    static_cast<const xcb_atom_t*>(xcb_get_property_value(states.reply));
                const int n = xcb_get_property_value_length(states.reply) / 4;
                for (int i = 0; i < n; ++i) {
                    window.fullScreen |= atoms[i] == fullScreen;
                    vertical |= atoms[i] == maximizedV;
                    horizontal |= atoms[i] == maximizedH;
                    window.minimized |= atoms[i] == hidden;
                }
            }
            // Only both maximized states together count; a window maximized in one direction is
            // not maximized.
            window.maximized = vertical && horizontal;
            // A window whose _NET_WM_PID equals this process is marked as the application's own.
            // Without exactly one 32-bit pid, the flag is left untouched.
            if (owner && owner->format == 32 && xcb_get_property_value_length(owner.reply) == 4) {
                const uint32_t process =
                    *static_cast<const uint32_t*>(xcb_get_property_value(owner.reply));
                window.ownApplication = process == uint32_t(::getpid());
            }
            windows.append(window);
        }
        // Windows no longer listed are forgotten (their events stop mattering).
        for (auto it = watchedClients.begin(); it != watchedClients.end();) {
            // Pruning checks only this root's windows. With several roots, other roots' clients
            // leave the set and get their mask sent again on their own pass.
            if (present.contains(*it))
                ++it;
            else
                it = watchedClients.erase(it);
        }
        return windows;
    }

    // Returns the current desktop's work area from _NET_WORKAREA, which holds four values (x, y,
    // width, height) per desktop, reading up to 64 desktops. Returns an empty rectangle when the
    // area cannot be found.
    QRect workAreaOf(xcb_window_t root) {
        const std::vector<uint32_t> desktop =
            cardinals(root, currentDesktop, XCB_ATOM_CARDINAL, 1).value_or(std::vector<uint32_t>());
        const std::vector<uint32_t> areas =
            cardinals(root, workArea, XCB_ATOM_CARDINAL, 4 * 64).value_or(std::vector<uint32_t>());
        // Without _NET_CURRENT_DESKTOP, the first desktop's area is used.
        const size_t index = desktop.empty() ? 0 : desktop[0];
        // Desktop 2 needs at least 12 values, its group sitting at offsets 8 to 11. A shorter or
        // missing list gives an empty rectangle.
        if (areas.size() < 4 * (index + 1))
            return {};
        const uint32_t* a = areas.data() + 4 * index;
        return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
    }
};

X11CoveredDisplays::X11CoveredDisplays(Areas areas, QObject* parent)
    : QObject(parent), areas_(std::move(areas)) {
    auto x = std::make_unique<Connection>();
    // `c` goes into `x` before the error check, so on failure the `Connection` destructor still
    // disconnects it.
    x->c = xcb_connect(nullptr, nullptr);
    if (!x->c || xcb_connection_has_error(x->c)) {
        qWarning().noquote() << "Plindo: no X11 display to watch; a video desktop plays on every "
                                "display whatever covers it";
        // Returning here leaves `x_` null, so `refresh` never runs and `covered_` stays empty.
        return;
    }
    x->stacking = X11Connection::atom(x->c, "_NET_CLIENT_LIST_STACKING");
    x->state = X11Connection::atom(x->c, "_NET_WM_STATE");
    x->fullScreen = X11Connection::atom(x->c, "_NET_WM_STATE_FULLSCREEN");
    x->maximizedV = X11Connection::atom(x->c, "_NET_WM_STATE_MAXIMIZED_VERT");
    x->maximizedH = X11Connection::atom(x->c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    x->hidden = X11Connection::atom(x->c, "_NET_WM_STATE_HIDDEN");
    x->pid = X11Connection::atom(x->c, "_NET_WM_PID");
    x->frameExtents = X11Connection::atom(x->c, "_NET_FRAME_EXTENTS");
    x->workArea = X11Connection::atom(x->c, "_NET_WORKAREA");
    x->currentDesktop = X11Connection::atom(x->c, "_NET_CURRENT_DESKTOP");
    x->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &X11CoveredDisplays::readEvents);
    x_ = std::move(x);
    refresh();
}

X11CoveredDisplays::~X11CoveredDisplays() = default;

// False when the last refresh found no stacking list on any root, and once the connection is gone.
bool X11CoveredDisplays::isWatching() const {
    return x_ && x_->hasStackingList;
}

// Folds bursts of events into one refresh: a single queued call runs on a later event loop pass,
// and `refresh` clears the flag.
void X11CoveredDisplays::scheduleRefresh() {
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void X11CoveredDisplays::readEvents() {
    if (!x_)
        return;
    bool relevant = false;
    // Drains every event xcb has queued, not just one per notification.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->c)) {
        // Masking with 0x7f drops the bit that marks events sent by another client.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            relevant |= p->atom == x_->stacking || p->atom == x_->state ||
                        p->atom == x_->frameExtents || p->atom == x_->workArea ||
                        p->atom == x_->currentDesktop;
        } else if (type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY ||
                   type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
            relevant = true;
        }
        // Errors (type 0) come from windows that vanished before our requests reached them.
        std::free(event);
    }
    // Once the connection breaks, `x_` is dropped and a refresh is queued, which then reports no
    // display as covered.
    if (xcb_connection_has_error(x_->c)) {
        qWarning().noquote() << "Plindo: lost the X11 connection that watched for covering "
                                "windows; every display now counts as seen";
        x_.reset();
        relevant = true;
    }
    if (relevant)
        scheduleRefresh();
}

void X11CoveredDisplays::refresh() {
    // The flag is cleared first so that events read during this refresh can queue a new one.
    refreshPending_ = false;
    QSet<quint32> covered;
    if (x_) {
        const QList<Area> areas = areas_ ? areas_() : QList<Area>();
        QHash<quint32, QList<StackedWindow>> windowsByRoot;
        QHash<quint32, QRect> workAreaByRoot;
        // Reset before the pass, because `windowsOf` only ever sets it.
        x_->hasStackingList = false;
        for (const Area& area : areas) {
            // Several displays on one X screen share a root; its windows and work area are read
            // once.
            if (windowsByRoot.contains(area.root))
                continue;
            // Roots get property-change events only, which cover the stacking list, the work area
            // and the current desktop.
            if (!x_->watchedRoots.contains(area.root)) {
                const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x_->c, area.root, XCB_CW_EVENT_MASK, &rootEvents);
                x_->watchedRoots.insert(area.root);
            }
            windowsByRoot.insert(area.root, x_->windowsOf(area.root));
            workAreaByRoot.insert(area.root, x_->workAreaOf(area.root));
        }
        xcb_flush(x_->c);
        for (const Area& area : areas) {
            // Each display's desktop area is derived from its frame and its root's work area
            // before the covering test.
            const QRect desktop = CoveringRule::desktopArea(area.frame, workAreaByRoot[area.root]);
            if (CoveringRule::covers(desktop, windowsByRoot[area.root]))
                covered.insert(area.number);
        }
        // The warning is printed at most once per object, and not while there are no displays.
        if (!areas.isEmpty() && !x_->hasStackingList && !warnedNoStackingList_) {
            warnedNoStackingList_ = true;
            qWarning().noquote() << "Plindo: the window manager publishes no stacking list "
                                    "(_NET_CLIENT_LIST_STACKING); a video desktop plays on every "
                                    "display whatever covers it";
        }
        // Replies read above may have brought events along that the socket will not announce.
        readEvents();
    }
    // An equal set emits nothing, so listeners hear only real changes.
    if (covered == covered_)
        return;
    covered_ = covered;
    emit changed();
}

} // namespace plindo::x11
