#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace plindo::desktop {

// Whether the machine runs on battery, as UPower (org.freedesktop.UPower on the system bus) says in
// its OnBattery property. Read without blocking and followed from its PropertiesChanged signals.
// Without UPower it reads as on mains, with one "Plindo: " line. Main thread only.
class UPowerBattery : public QObject {
    Q_OBJECT
public:
    // `systemBus` is the bus UPower is on.
    explicit UPowerBattery(QDBusConnection systemBus, QObject* parent = nullptr);

    bool isOnBattery() const { return onBattery_; }

    static inline const QString service = QStringLiteral("org.freedesktop.UPower");

signals:
    void onBatteryChanged(bool onBattery);

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void set(bool onBattery);

    QDBusConnection bus_;
    bool onBattery_ = false;
    // A change signal came before the first read's answer, which is then older than it.
    bool heardChange_ = false;
};

} // namespace plindo::desktop
