/*
 * Finds which program draws the desktop's icons by looking at the user's running processes in a
 * fixed order: xfdesktop unless its xfconf icon style reads 0, then nemo-desktop, then caja, then
 * a GJS command line naming GNOME's icon extension. An empty string means none was found.
 * xfdesktopIconStyle is the optional xfconf reader that DesktopHost installs for XFCE.
 */
#include "platform/desktop/DesktopIcons.h"

#include "platform/desktop/UserProcesses.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace plindo::desktop {

DesktopIcons::DesktopIcons(Sources sources) : sources_(std::move(sources)) {}

QString DesktopIcons::drawer() const {
    // The processes are read on each call, so the answer follows programs starting and stopping.
    const UserProcesses processes(sources_.processRoot);
    const QStringList names = processes.names();
    if (names.contains(QLatin1String("xfdesktop"))) {
        const std::optional<int> style =
            sources_.xfdesktopIconStyle ? sources_.xfdesktopIconStyle() : std::nullopt;
        // A missing style reads as 2, not 0, so a running xfdesktop counts as drawing unless its
        // style reads 0; with 0 the search goes on to the other programs.
        if (style.value_or(2) != 0)
            return QStringLiteral("xfdesktop");
    }
    for (const QLatin1String program : {QLatin1String("nemo-desktop"), QLatin1String("caja")})
        if (names.contains(program))
            return program;
    // GNOME's desktop icons run as a GJS program of the extension's own.
    for (const QString& line : processes.commandLines())
        if (line.startsWith(QLatin1String("gjs")) &&
            line.contains(QLatin1String("ding@rastersoft.com")))
            return QStringLiteral("desktop-icons");
    return {};
}

std::optional<int> DesktopIcons::xfdesktopIconStyle(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetProperty"));
    message.setArguments({QStringLiteral("xfce4-desktop"), QStringLiteral("/desktop-icons/style")});
    // Blocks for up to 2000 ms; an error reply, a timeout or an empty argument list gives nullopt.
    const QDBusMessage reply = bus.call(message, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    // The value arrives wrapped in a QDBusVariant, and one that doesn't convert to int gives
    // nullopt.
    const int style =
        qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toInt(&ok);
    return ok ? std::optional<int>(style) : std::nullopt;
}

} // namespace plindo::desktop
