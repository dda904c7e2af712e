/*
 * Draws desktop pictures directly onto the X11 root window and keeps track of them per display. A
 * set renders the display's part into a new root-sized pixmap, copying Plindo's previous pixmap
 * when it is still shown. It installs the pixmap as the root background, publishes it in
 * _XROOTPMAP_ID and ESETROOT_PMAP_ID, and writes a JSON record on the root naming the pixmap and
 * each part's rectangle and file. A read trusts that record only while _XROOTPMAP_ID still names
 * its pixmap. The long-lived connection only watches root property changes; each set opens a
 * connection of its own.
 */
#include "platform/desktop/RootPictureDesktopPictures.h"

#include "images/ImageDecoder.h"
#include "platform/CoverGeometry.h"
#include "platform/x11/X11Connection.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace plindo::desktop {

namespace {

// xcb hands replies over malloc-allocated, so Reply frees them with std::free.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    return x11::X11Connection::atom(c, name);
}

// Walks the setup's screen list to the entry numbered `number`; null when the number is past the
// last screen.
xcb_screen_t* screenOf(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number)
            return it.data;
    return nullptr;
}

// A 32-bit property of the root (a pixmap id), or 0.
uint32_t pixmapProperty(xcb_connection_t* c, xcb_window_t root, const char* name) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, name), XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // A missing property, a different format or an empty value all read as 0, which X uses as
    // None.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
}

const char* const recordName = "_PLINDO_ROOT_PICTURES";

// What Plindo last drew: its pixmap and the file of each display's rectangle (device pixels).
struct Record {
    uint32_t pixmap = 0;
    QJsonArray parts; // {x, y, width, height, url}
};

Record readRecord(xcb_connection_t* c, xcb_window_t root) {
    // Asks for up to 1 << 16 four-byte units (262144 bytes) of any type.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, recordName), XCB_ATOM_ANY, 0, 1 << 16), nullptr));
    if (!reply)
        return {};
    // A missing property or text that isn't a JSON object gives an empty object, so the record
    // comes out as pixmap 0 with no parts.
    const QJsonObject object =
        QJsonDocument::fromJson(
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get())))
            .object();
    // The pixmap id is stored as a JSON number and truncated back to 32 bits; every 32-bit id fits
    // exactly in a double.
    return {uint32_t(object.value("pixmap").toDouble()), object.value("parts").toArray()};
}

QRect pixelRect(const Display& display) {
    // Each coordinate is scaled and rounded on its own, e.g. frame (1920, 0, 1920, 1080) at scale
    // 1.5 gives (2880, 0, 2880, 1620).
    return QRect(QPoint(qRound(display.frame.x() * display.scale),
                        qRound(display.frame.y() * display.scale)),
                 QSize(qRound(display.frame.width() * display.scale),
                       qRound(display.frame.height() * display.scale)));
}

QRect rectOf(const QJsonObject& part) {
    return QRect(part.value("x").toInt(), part.value("y").toInt(), part.value("width").toInt(),
                 part.value("height").toInt());
}

QString noDisplay() {
    return QStringLiteral("Plindo can't reach the X11 display, so it can't set the root window's "
                          "picture.");
}

} // namespace

RootPictureDesktopPictures::RootPictureDesktopPictures(QObject* parent)
    : SessionDesktopPictures(parent) {
    int screen = 0;
    // A null display name takes $DISPLAY, and `screen` receives that display's default screen
    // number.
    connection_ = xcb_connect(nullptr, &screen);
    xcb_screen_t* s =
        xcb_connection_has_error(connection_) ? nullptr : screenOf(connection_, screen);
    // No notifier is made, so `changed` never fires; reads return nothing and sets fail with this
    // text.
    if (!s) {
        problem_ = noDisplay();
        return;
    }
    // PropertyNotify for the root, where setters publish their picture.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, s->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    // Wakes the event loop whenever the connection's socket has data; readEvents then drains it.
    notifier_ =
        new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

RootPictureDesktopPictures::~RootPictureDesktopPictures() {
    delete notifier_;
    if (connection_)
        xcb_disconnect(connection_);
}

void RootPictureDesktopPictures::readEvents() {
    bool rootPictureChanged = false;
    {
        QMutexLocker lock(&mutex_);
        const xcb_atom_t published = atom(connection_, "_XROOTPMAP_ID");
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // Masking with 0x7f also counts events delivered through SendEvent. Only changes to
            // _XROOTPMAP_ID count, so rewriting Plindo's record alone emits nothing.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == published)
                rootPictureChanged = true;
            std::free(event);
        }
    }
    // Emitted after the mutex is released, so slots that call desktopImageUrl can take the lock.
    if (rootPictureChanged)
        emit changed();
}

std::optional<QUrl> RootPictureDesktopPictures::desktopImageUrl(const Display& display) const {
    QMutexLocker lock(&mutex_);
    if (!problem_.isEmpty())
        return std::nullopt;
    int screen = 0;
    xcb_screen_t* s = screenOf(connection_, screen);
    if (!s)
        return std::nullopt;
    const Record record = readRecord(connection_, s->root);
    // Once another setter publishes a different pixmap, the record no longer describes the screen
    // and nothing is reported.
    if (!record.pixmap || pixmapProperty(connection_, s->root, "_XROOTPMAP_ID") != record.pixmap)
        return std::nullopt;
    // The part containing the display's centre is the one chosen. For (1920, 0, 1920, 1080) at
    // scale 1 the centre is (2879, 539), which lies inside the part stored for that display.
    const QPoint centre = pixelRect(display).center();
    for (const QJsonValue& value : record.parts) {
        const QJsonObject part = value.toObject();
        if (rectOf(part).contains(centre))
            return QUrl(part.value("url").toString());
    }
    return std::nullopt;
}

Result<void> RootPictureDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display& display,
                                                            const DesktopImageOptions&) {
    if (!problem_.isEmpty())
        return Error::platform(problem_);
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    // Decoded as the canvas decodes a picture (upright, within the same budget), at the size the
    // display's part needs.
    const Result<QImage> decoded =
        ImageDecoder::decodeToCover(file.value(), pixelRect(display).size());
    if (!decoded)
        return Error::platform(QStringLiteral("The picture can't be read: ") + file.value());
    const QImage& picture = decoded.value();

    // Serialises sets with each other and with reads, since each set reads and rewrites the shared
    // record.
    QMutexLocker lock(&mutex_);
    // A connection of its own, whose pixmap the server keeps once it closes.
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // The guard disconnects on every return; the pixmap survives only through the close-down mode
    // set near the end.
    const auto closeConnection = qScopeGuard([c] { xcb_disconnect(c); });
    xcb_screen_t* s = xcb_connection_has_error(c) ? nullptr : screenOf(c, screenNumber);
    if (!s)
        return Error::platform(noDisplay());
    // Other depths are refused because the rows uploaded below are RGB32.
    if (s->root_depth != 24)
        return Error::platform(
            QStringLiteral("The root window's colour depth (%1) isn't supported.")
                .arg(s->root_depth));
    const xcb_window_t root = s->root;
    const QRect screenRect(0, 0, s->width_in_pixels, s->height_in_pixels);
    // Clipped to the root, e.g. a display at (1800, 0, 400, 300) on a 1920-wide root targets
    // (1800, 0, 120, 300).
    const QRect target = pixelRect(display).intersected(screenRect);
    if (target.isEmpty())
        return Error::platform(QStringLiteral("The display lies outside the root window."));

    Record record = readRecord(c, root);
    const uint32_t shown = pixmapProperty(c, root, "_XROOTPMAP_ID");
    // Earlier parts survive only while Plindo's pixmap is still published; otherwise their entries
    // are dropped and the new pixmap starts black.
    const bool ours = record.pixmap && record.pixmap == shown;
    if (!ours)
        record.parts = {};

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, root, s->width_in_pixels, s->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = s->black_pixel;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
    // The other displays keep what Plindo drew for them; anything else starts black.
    if (ours) {
        // Copies the whole shown pixmap, and the new part is then drawn over its own rectangle.
        xcb_copy_area(c, shown, pixmap, gc, 0, 0, 0, 0, s->width_in_pixels, s->height_in_pixels);
    } else {
        const xcb_rectangle_t all{0, 0, s->width_in_pixels, s->height_in_pixels};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    }

    // The display's part by the cover rule, as 32-bit pixels of the 24-bit visual.
    QImage part(target.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    {
        QPainter painter(&part);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(coverRect(picture.size(), target.size()), picture);
    }
    // The maximum request length is counted in four-byte units, and 64 bytes are kept for the
    // request header. With 65535 units that leaves 262076 bytes; a 3840-wide RGB32 row takes 15360
    // bytes, giving 17 rows per request.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    // Never fewer than one row per request.
    const int rowsPerRequest = std::max<int>(1, int(maxBytes / uint32_t(part.bytesPerLine())));
    for (int y = 0; y < part.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, part.height() - y);
        // Each chunk lands at the target's offset, moved down by the rows already sent.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(part.width()),
                      uint16_t(rows), int16_t(target.x()), int16_t(target.y() + y), 0,
                      s->root_depth, uint32_t(part.bytesPerLine() * rows), part.constScanLine(y));
    }
    xcb_free_gc(c, gc);

    // Clearing the whole root right after setting the background makes it repaint with the new
    // pixmap at once.
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // The setter before us (or our own last set) leaves its pixmap for the next one to free.
    const uint32_t previous = pixmapProperty(c, root, "ESETROOT_PMAP_ID");
    // Freed only when ESETROOT_PMAP_ID matches the shown pixmap. Killing by that id ends the
    // retained client that owns it, and with it that pixmap, which has already been copied from
    // above.
    if (previous && previous == shown)
        xcb_kill_client(c, previous);
    // Both names point at the new pixmap, so desktopImageUrl's comparison and the next set both
    // recognise it as Plindo's.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, name), XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);

    QJsonArray parts;
    // Entries overlapping the new target are dropped, so setting the same display again replaces
    // its entry rather than adding a second.
    for (const QJsonValue& value : std::as_const(record.parts))
        if (!rectOf(value.toObject()).intersects(target))
            parts.append(value);
    parts.append(
        QJsonObject{{"x", target.x()},
                    {"y", target.y()},
                    {"width", target.width()},
                    {"height", target.height()},
                    {"url", QString::fromUtf8(QUrl::fromLocalFile(file.value()).toEncoded())}});
    const QByteArray json = QJsonDocument(QJsonObject{{"pixmap", double(pixmap)}, {"parts", parts}})
                                .toJson(QJsonDocument::Compact);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, recordName), atom(c, "UTF8_STRING"),
                        8, uint32_t(json.size()), json.constData());
    // Retaining keeps the pixmap alive after this connection closes, until a later setter frees it
    // by killing this client.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // A round trip, so every request above has reached the server before the connection closes.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A connection lost before the round trip completes is reported as an unreachable display.
    if (!sync || xcb_connection_has_error(c))
        return Error::platform(noDisplay());
    return Result<void>::success();
}

} // namespace plindo::desktop
