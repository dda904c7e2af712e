/*
 * Tracks the extension's report of covered monitors and a hidden screen. It takes the report once
 * from an asynchronous GetVisibility call, then from each VisibilityChanged signal. Both paths go
 * through update, which emits changed only on a real difference. coveredDisplays turns the stored
 * rectangles into display numbers on each call, through the supplied lookup.
 */
#include "platform/gnome/ShellVisibility.h"

#include "platform/gnome/ShellBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace plindo::gnome {

namespace {

// `a(iiii)` as rectangles.
QList<QRect> rectangles(const QVariant& value) {
    QList<QRect> result;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Reads an array of four-int structures; an empty array gives an empty list.
    argument.beginArray();
    while (!argument.atEnd()) {
        int x = 0, y = 0, width = 0, height = 0;
        argument.beginStructure();
        argument >> x >> y >> width >> height;
        argument.endStructure();
        result.append(QRect(x, y, width, height));
    }
    argument.endArray();
    return result;
}

} // namespace

ShellVisibility::ShellVisibility(QDBusConnection bus,
                                 std::function<std::optional<quint32>(QRect)> displayAt,
                                 QObject* parent)
    : DisplayVisibility(parent), displayAt_(std::move(displayAt)) {
    // Subscribes before asking, so a change signalled while the first answer is on its way is not
    // missed.
    bus.connect(ShellBus::shellService, ShellBus::shellPath, ShellBus::shellInterface,
                QStringLiteral("VisibilityChanged"), this, SLOT(visibilityChanged(QDBusMessage)));
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(ShellBus::shellService, ShellBus::shellPath,
                                       ShellBus::shellInterface, QStringLiteral("GetVisibility"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error reply, or one without exactly two arguments, is ignored. Nothing is then
        // covered and the screen is not hidden until the first signal arrives.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            update(rectangles(reply.arguments().at(0)), reply.arguments().at(1).toBool());
    });
}

void ShellVisibility::visibilityChanged(const QDBusMessage& message) {
    if (message.arguments().size() != 2)
        return;
    update(rectangles(message.arguments().at(0)), message.arguments().at(1).toBool());
}

void ShellVisibility::update(const QList<QRect>& covered, bool hidden) {
    if (covered == covered_ && hidden == hidden_)
        return;
    covered_ = covered;
    hidden_ = hidden;
    emit changed();
}

QSet<quint32> ShellVisibility::coveredDisplays() const {
    QSet<quint32> displays;
    // Rectangles with no matching display are dropped, and two rectangles naming the same display
    // count once.
    for (const QRect& monitor : covered_)
        if (const std::optional<quint32> display = displayAt_(monitor))
            displays.insert(*display);
    return displays;
}

} // namespace plindo::gnome
