/*
 * Reads and writes XFCE's desktop wallpaper through xfconfd's D-Bus interface, using blocking
 * calls with a timeout. monitorPath turns a display into its "/backdrop/screen0/monitor<NAME>"
 * prefix. backdrops collects each workspace's last-image under that prefix. workspaceCount
 * combines that with xfwm4's workspace count. A set writes the style and the picture to every
 * workspace, then records the file in lastSet_ under the mutex. A read consults lastSet_ to decide
 * whether a partly applied picture counts. PropertyChanged signals for last-image become changed.
 */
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
// This is the image-style value that xfdesktop draws as zoomed.
constexpr int zoomed = 5;
// The workspace count is capped here, so a large count from xfwm4 bounds the number of writes a
// set makes.
constexpr int maxWorkspaces = 64;
constexpr int callTimeoutMs = 5000;

// Every xfconfd request goes through here, so each one blocks the calling thread for up to
// callTimeoutMs.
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
                                             std::function<int()> currentWorkspace, QObject* parent)
    : SessionDesktopPictures(parent), bus_(std::move(bus)), monitorName_(std::move(monitorName)),
      currentWorkspace_(std::move(currentWorkspace)) {
    bus_.connect(service, objectPath, interfaceName, QStringLiteral("PropertyChanged"), this,
                 SLOT(onPropertyChanged(QString, QString, QDBusVariant)));
}

QString XfconfDesktopPictures::problem() const {
    if (!bus_.isConnected())
        return QStringLiteral("There is no session bus, so Plindo can't reach XFCE's settings "
                              "(xfconfd).");
    QDBusConnectionInterface* names = bus_.interface();
    // The service counts as reachable when it is running now or D-Bus can start it on demand.
    // Without a bus interface object, this check is skipped.
    if (names && !names->isServiceRegistered(service).value() &&
        !names->activatableServiceNames().value().contains(service))
        return QStringLiteral("XFCE's settings service (xfconfd) isn't running, so Plindo can't "
                              "set the lock screen picture.");
    return {};
}

// For a display named "HDMI-1" the path is "/backdrop/screen0/monitorHDMI-1". An unknown display,
// or no monitorName function at all, gives an empty path.
QString XfconfDesktopPictures::monitorPath(const Display& display) const {
    const QString name = monitorName_ ? monitorName_(display) : QString();
    if (name.isEmpty())
        return {};
    return QStringLiteral("/backdrop/screen0/monitor") + name;
}

std::optional<QHash<int, QString>> XfconfDesktopPictures::backdrops(const QString& monitor,
                                                                    QString* error) const {
    // GetAllProperties with the monitor path as prefix returns a map from property path to value
    // for everything under that monitor.
    const QDBusMessage all = call(bus_, QStringLiteral("GetAllProperties"), {channel, monitor});
    QHash<int, QString> pictures;
    if (all.type() == QDBusMessage::ReplyMessage && !all.arguments().isEmpty()) {
        // The regex takes N from ".../workspace3/last-image", giving key 3; other properties under
        // the monitor are ignored.
        static const QRegularExpression lastImage(QStringLiteral("/workspace(\\d+)/last-image$"));
        const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().constFirst());
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const QRegularExpressionMatch match = lastImage.match(it.key());
            if (match.hasMatch())
                pictures.insert(match.captured(1).toInt(), it.value().toString());
        }
        return pictures;
    }
    // A monitor or channel nobody has written to yet holds no pictures.
    if (all.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") ||
        all.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound"))
        return pictures;
    if (error)
        *error = unreachable(all);
    return std::nullopt;
}

int XfconfDesktopPictures::workspaceCount(const QHash<int, QString>& known) const {
    // If the known workspaces are 0 and 2 and xfwm4 says 4, the result is max(3, 4) = 4. If the
    // xfwm4 call fails, 3 stands. The result never goes below 1 or above 64.
    int workspaces = 1;
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        workspaces = std::max(workspaces, it.key() + 1);
    // xfdesktop fills in a workspace's backdrop only once it has been shown.
    const QDBusMessage count =
        call(bus_, QStringLiteral("GetProperty"),
             {QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count")});
    if (count.type() == QDBusMessage::ReplyMessage && !count.arguments().isEmpty())
        workspaces =
            std::max(workspaces,
                     qvariant_cast<QDBusVariant>(count.arguments().constFirst()).variant().toInt());
    return std::min(workspaces, maxWorkspaces);
}

std::optional<QUrl> XfconfDesktopPictures::desktopImageUrl(const Display& display) const {
    const QString monitor = monitorPath(display);
    if (monitor.isEmpty())
        return std::nullopt;
    const std::optional<QHash<int, QString>> pictures = backdrops(monitor);
    if (!pictures)
        return std::nullopt;
    // A negative workspace number, or no currentWorkspace function, reads as workspace 0.
    const int shown = currentWorkspace_ ? std::max(currentWorkspace_(), 0) : 0;
    const QString picture = pictures->value(shown);
    if (picture.isEmpty())
        return std::nullopt;
    QString ours;
    {
        QMutexLocker lock(&mutex_);
        ours = lastSet_.value(monitor);
    }
    // Another workspace that lost what was set reads as a picture to put back, not as an outside
    // one to adopt: only the workspace on screen shows the user's current choice.
    if (picture == ours) {
        const int workspaces = workspaceCount(*pictures);
        for (int n = 0; n < workspaces; ++n)
            if (pictures->value(n) != ours)
                return std::nullopt;
    }
    return QUrl::fromLocalFile(picture);
}

Result<void> XfconfDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display& display,
                                                       const DesktopImageOptions&) {
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    const QString monitor = monitorPath(display);
    if (monitor.isEmpty())
        return Error::platform(QStringLiteral("XFCE has no monitor for this display."));

    QString error;
    const std::optional<QHash<int, QString>> known = backdrops(monitor, &error);
    if (!known)
        return Error::platform(error);
    const int workspaces = workspaceCount(*known);
    // Each workspace gets two SetProperty calls. The first failure returns at once, leaving the
    // workspaces already written in place and lastSet_ unchanged.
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
    // The record is made only after every write has succeeded, and under the mutex, because reads
    // may run on other threads.
    QMutexLocker lock(&mutex_);
    lastSet_.insert(monitor, file.value());
    return Result<void>::success();
}

void XfconfDesktopPictures::onPropertyChanged(const QString& changedChannel,
                                              const QString& property, const QDBusVariant&) {
    // Only last-image changes in the xfce4-desktop channel emit; image-style writes do not.
    if (changedChannel == channel && property.startsWith(QLatin1String("/backdrop/")) &&
        property.endsWith(QLatin1String("/last-image")))
        emit changed();
}

} // namespace plindo::desktop
