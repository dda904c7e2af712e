/*
 * Tracks UPower's OnBattery property on the system bus. The constructor subscribes to
 * PropertiesChanged and sends an asynchronous Get. The Get's answer is used only if no change
 * signal has arrived first. set stores the value and emits onBatteryChanged only when it differs.
 * Without a bus, or when UPower fails, the value stays false and one line is written to stderr.
 */
#include "platform/desktop/UPowerBattery.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <cstdio>

namespace plindo::desktop {

namespace {

const QString path = QStringLiteral("/org/freedesktop/UPower");
const QString interfaceName = QStringLiteral("org.freedesktop.UPower");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString onBatteryName = QStringLiteral("OnBattery");

} // namespace

UPowerBattery::UPowerBattery(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
    // With no bus connection, onBattery_ keeps its initial false, so the machine reads as on
    // mains.
    if (!bus_.isConnected()) {
        std::fprintf(stderr, "Plindo: no system bus; running on battery is not watched\n");
        return;
    }
    // The subscription is made before the Get is sent, so a change that happens while the Get is
    // pending is still heard.
    bus_.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get.setArguments({interfaceName, onBatteryName});
    // The watcher is a child of this object, so it goes away with this object even if no answer
    // ever comes.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isValid()) {
            std::fprintf(stderr,
                         "Plindo: UPower does not answer (%s); running on battery is not watched\n",
                         qPrintable(reply.error().message()));
            return;
        }
        // A change signal that arrived before the reply is newer than the reply, so in that case
        // the reply is dropped.
        if (!heardChange_)
            set(reply.value().variant().toBool());
    });
}

void UPowerBattery::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList&) {
    // PropertiesChanged fires for every interface on the path, and each signal carries only the
    // properties that changed.
    if (interface != interfaceName)
        return;
    const auto value = changed.constFind(onBatteryName);
    if (value == changed.cend())
        return;
    heardChange_ = true;
    set(value->toBool());
}

void UPowerBattery::set(bool onBattery) {
    // The initial false read from mains emits nothing; only a real flip notifies listeners.
    if (onBattery == onBattery_)
        return;
    onBattery_ = onBattery;
    emit onBatteryChanged(onBattery);
}

} // namespace plindo::desktop
