#include "platform/desktop/XfconfDesktopPictures.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QRegularExpression>
#include <algorithm>

namespace plindo::desktop {

namespace {

const QString objectPath = QStringLiteral("/org/xfce/Xfconf");
const QString interfaceName = QStringLiteral("org.xfce.Xfconf");
constexpr int zoomed = 5;
constexpr int callTimeoutMs = 5000;

QDBusMessage call(const QDBusConnection& bus, const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(XfconfDesktopPictures::service,
                                                          objectPath, interfaceName, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, callTimeoutMs);
}

QString unreachable(const QDBusMessage& reply) {
    return QStringLiteral("The XFCE settings service (xfconfd) didn't answer: ") +
           reply.errorMessage();
}

} // namespace

XfconfDesktopPictures::XfconfDesktopPictures(QDBusConnection bus,
                                             std::function<QString(const Display&)> monitorName,
                                             QObject* parent)
    : SessionDesktopPictures(parent), bus_(std::move(bus)), monitorName_(std::move(monitorName)) {
    bus_.connect(service, objectPath, interfaceName, QStringLiteral("PropertyChanged"), this,
                 SLOT(onPropertyChanged(QString, QString, QDBusVariant)));
}

QString XfconfDesktopPictures::problem() const {
    if (!bus_.isConnected())
        return QStringLiteral("There is no session bus, so Plindo can't reach XFCE's settings "
                              "(xfconfd).");
    QDBusConnectionInterface* names = bus_.interface();
    if (names && !names->isServiceRegistered(service).value() &&
        !names->activatableServiceNames().value().contains(service))
        return QStringLiteral("XFCE's settings service (xfconfd) isn't running, so Plindo can't "
                              "set the lock screen picture.");
    return {};
}

QString XfconfDesktopPictures::monitorPath(const Display& display) const {
    const QString name = monitorName_ ? monitorName_(display) : QString();
    if (name.isEmpty())
        return {};
    return QStringLiteral("/backdrop/screen0/monitor") + name;
}

std::optional<QUrl> XfconfDesktopPictures::desktopImageUrl(const Display& display) const {
    const QString monitor = monitorPath(display);
    if (monitor.isEmpty())
        return std::nullopt;
    const QDBusMessage reply = call(bus_, QStringLiteral("GetProperty"),
                                    {channel, monitor + QStringLiteral("/workspace0/last-image")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QString path =
        qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

Result<void> XfconfDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display& display,
                                                       const DesktopImageOptions&) {
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    const QString monitor = monitorPath(display);
    if (monitor.isEmpty())
        return Error::platform(QStringLiteral("XFCE has no monitor for this display."));

    // The workspaces xfconf already holds for this monitor...
    const QDBusMessage all = call(bus_, QStringLiteral("GetAllProperties"), {channel, monitor});
    int workspaces = 1;
    if (all.type() == QDBusMessage::ReplyMessage && !all.arguments().isEmpty()) {
        static const QRegularExpression workspace(QStringLiteral("/workspace(\\d+)/"));
        const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().constFirst());
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const QRegularExpressionMatch match = workspace.match(it.key());
            if (match.hasMatch())
                workspaces = std::max(workspaces, match.captured(1).toInt() + 1);
        }
    } else if (all.errorName() != QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") &&
               all.errorName() != QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound")) {
        return Error::platform(unreachable(all));
    }
    // ...and as many as the window manager has, which xfdesktop fills in only when shown.
    const QDBusMessage count =
        call(bus_, QStringLiteral("GetProperty"),
             {QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count")});
    if (count.type() == QDBusMessage::ReplyMessage && !count.arguments().isEmpty())
        workspaces =
            std::max(workspaces,
                     qvariant_cast<QDBusVariant>(count.arguments().constFirst()).variant().toInt());
    workspaces = std::min(workspaces, 64);

    for (int n = 0; n < workspaces; ++n) {
        const QString base = monitor + QStringLiteral("/workspace%1/").arg(n);
        // The style first, so xfdesktop draws the new picture zoomed straight away.
        for (const auto& [property, value] :
             {std::pair{base + QStringLiteral("image-style"), QVariant(zoomed)},
              std::pair{base + QStringLiteral("last-image"), QVariant(file.value())}}) {
            const QDBusMessage reply =
                call(bus_, QStringLiteral("SetProperty"),
                     {channel, property, QVariant::fromValue(QDBusVariant(value))});
            if (reply.type() != QDBusMessage::ReplyMessage)
                return Error::platform(unreachable(reply));
        }
    }
    return Result<void>::success();
}

void XfconfDesktopPictures::onPropertyChanged(const QString& changedChannel,
                                              const QString& property, const QDBusVariant&) {
    if (changedChannel == channel && property.startsWith(QLatin1String("/backdrop/")) &&
        property.endsWith(QLatin1String("/last-image")))
        emit changed();
}

} // namespace plindo::desktop
