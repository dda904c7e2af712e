/*
 * Talks to plasmashell over the session bus: problem gives a readable reason it cannot be reached,
 * and evaluate sends a script to evaluateScript and blocks until the answer.
 */
#include "platform/plasma/PlasmaShell.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace plindo::desktop {

namespace {
// A script over every containment answers in well under a second; plasmashell still starting may
// take longer before it answers at all.
constexpr int callTimeoutMs = 20000;
} // namespace

QString PlasmaShell::problem() const {
    if (!bus_.isConnected())
        return QStringLiteral("There is no session bus, so Plindo can't reach Plasma's desktop.");
    QDBusConnectionInterface* names = bus_.interface();
    // A null bus interface skips the registration check, so only a missing bus is then reported.
    if (names && !names->isServiceRegistered(service).value())
        return QStringLiteral("Plasma's desktop (plasmashell) isn't running, so Plindo can't set "
                              "the wallpapers.");
    return {};
}

Result<QString> PlasmaShell::evaluate(const QString& script) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/PlasmaShell"),
                                                          QStringLiteral("org.kde.PlasmaShell"),
                                                          QStringLiteral("evaluateScript"));
    message.setArguments({script});
    // Blocks the calling thread for up to callTimeoutMs, which leaves room for a plasmashell still
    // starting.
    const QDBusMessage reply = bus_.call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Error::platform(QStringLiteral("Plasma's desktop refused Plindo's change: ") +
                               reply.errorMessage().section(QLatin1Char('\n'), 0, 0));
    // A reply with no arguments counts as a script that printed nothing.
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

} // namespace plindo::desktop
