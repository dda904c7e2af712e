/*
 * Serves the app's object on the session bus for the Shell extension and its renderer. publish
 * registers the object and then the name. setDesktop records the choice and signals when it
 * changes. Each bus-called slot first checks that the caller runs as this user.
 */
#include "platform/gnome/GnomeShellService.h"

#include "platform/gnome/ShellBus.h"

#include <QDBusConnectionInterface>
#include <unistd.h>

namespace plindo::gnome {

GnomeShellService::GnomeShellService(QDBusConnection bus, QObject* parent)
    : OutsideMenu(parent), bus_(std::move(bus)) {
    ShellMenuEntry::registerType();
}

GnomeShellService::~GnomeShellService() {
    // Only a fully published service unregisters; publish sets the flag only after both
    // registrations succeed.
    if (!published_)
        return;
    bus_.unregisterObject(ShellBus::appPath);
    bus_.unregisterService(ShellBus::appService);
}

Result<void> GnomeShellService::publish() {
    if (!bus_.isConnected())
        return Error::platform(QStringLiteral("Plindo can't reach the session bus."));
    if (!bus_.registerObject(ShellBus::appPath, this,
                             QDBusConnection::ExportScriptableSlots |
                                 QDBusConnection::ExportScriptableSignals))
        return Error::platform(QStringLiteral("Plindo can't serve its GNOME Shell extension: ") +
                               bus_.lastError().message());
    if (!bus_.registerService(ShellBus::appService)) {
        // Undoes the object registration so that a failed publish leaves nothing served.
        bus_.unregisterObject(ShellBus::appPath);
        return Error::platform(QStringLiteral("Plindo can't serve its GNOME Shell extension: ") +
                               bus_.lastError().message());
    }
    published_ = true;
    return Result<void>::success();
}

void GnomeShellService::setDesktop(const QUrl& url, bool video) {
    // Repeats are dropped, so announcing the same URL and flag again emits no DesktopChanged.
    if (url == desktop_ && video == video_)
        return;
    desktop_ = url;
    video_ = video;
    emit DesktopChanged(url.toString(), video);
}

bool GnomeShellService::callerIsThisUser() {
    // Calls made directly from C++ carry no bus message and pass.
    if (!calledFromDBus())
        return true;
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    // The bus daemon reports the caller's uid; an invalid reply counts as another user.
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("Plindo answers only programs of its own user."));
    return false;
}

QString GnomeShellService::Desktop(bool& video) {
    // Set before the check so that a refused caller gets false rather than the current flag.
    video = false;
    if (!callerIsThisUser())
        return {};
    video = video_;
    return desktop_.toString();
}

QList<OutsideMenuItem> GnomeShellService::MenuItems() {
    if (!callerIsThisUser() || !items_)
        return {};
    return items_();
}

void GnomeShellService::Activate(const QString& action) {
    if (!callerIsThisUser())
        return;
    // After the reply: an action may end the app (Quit) or open a window.
    QMetaObject::invokeMethod(
        this, [this, action] { emit activated(action); }, Qt::QueuedConnection);
}

} // namespace plindo::gnome
