#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace plindo::test {

// A D-Bus daemon of the test's own, stopped when destroyed, so that tests talk to real services
// over a real bus without touching the machine's buses. It activates no service: a test starts what
// it needs, and a service it did not start is missing.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new connection to the bus under the given connection name.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

} // namespace plindo::test
