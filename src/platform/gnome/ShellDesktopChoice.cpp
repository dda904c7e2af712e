/*
 * Follows the app's desktop choice from inside the renderer. start watches the app's bus name,
 * checks its owner's uid, subscribes to DesktopChanged and then asks Desktop once. Every value
 * that reaches `changed` is first filtered down to local files.
 */
#include "platform/gnome/ShellDesktopChoice.h"

#include "platform/gnome/ShellBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <unistd.h>

namespace plindo::gnome {

ShellDesktopChoice::ShellDesktopChoice(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void ShellDesktopChoice::start() {
    // The watcher is set up before the uid check, so the app leaving at any later point still
    // yields appGone.
    watcher_ = new QDBusServiceWatcher(ShellBus::appService, bus_,
                                       QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            &ShellDesktopChoice::appGone);
    const QDBusReply<uint> uid = bus_.interface()->serviceUid(ShellBus::appService);
    if (!uid.isValid() || uid.value() != ::getuid()) {
        // Queued, so listeners receive appGone from the event loop after start has returned.
        QMetaObject::invokeMethod(this, &ShellDesktopChoice::appGone, Qt::QueuedConnection);
        return;
    }
    // Subscribing before the Desktop call means a change sent while that call is pending is not
    // lost.
    bus_.connect(ShellBus::appService, ShellBus::appPath, ShellBus::appInterface,
                 QStringLiteral("DesktopChanged"), this, SLOT(desktopChanged(QString, bool)));
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        ShellBus::appService, ShellBus::appPath, ShellBus::appInterface, QStringLiteral("Desktop"));
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error reply, or a reply without exactly the URL and the flag, is treated as the app
        // being gone.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            emit appGone();
            return;
        }
        desktopChanged(reply.arguments().at(0).toString(), reply.arguments().at(1).toBool());
    });
}

void ShellDesktopChoice::desktopChanged(const QString& uri, bool video) {
    const QUrl url(uri);
    // Only files are drawn: the renderer opens nothing else the bus names.
    emit changed(url.isLocalFile() ? url : QUrl(), video && url.isLocalFile());
}

} // namespace plindo::gnome
