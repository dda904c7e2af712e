#pragma once

#include "StandInDesktops.h"
#include "platform/plasma/PlasmaShell.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>

namespace plindo::test {

// plasmashell's scripting (org.kde.PlasmaShell.evaluateScript) on a test's private bus, answering
// from its own thread (the app's calls block), over stand-in containments; a script error is the
// call's error, as plasmashell answers it.
class FakePlasmaShell : public QDBusVirtualObject {
public:
    explicit FakePlasmaShell(const PrivateBus& bus) : bus_(bus) {
        moveToThread(&thread_);
        thread_.start();
        onShellThread([this] {
            QDBusConnection connection = bus_.connect(QStringLiteral("shell"));
            connection.registerVirtualObject(QStringLiteral("/PlasmaShell"), this);
            connection.registerService(desktop::PlasmaShell::service);
        });
    }
    ~FakePlasmaShell() override {
        onShellThread([] { QDBusConnection::disconnectFromBus(QStringLiteral("shell")); });
        thread_.quit();
        thread_.wait();
    }

    // What desktop `n` has under `key` ("plugin" for its plugin).
    QString look(int n, const QString& key) {
        QMutexLocker lock(&mutex_);
        return key == QLatin1String("plugin") ? desktops_.plugin(n) : desktops_.entry(n, key);
    }
    int scriptCount() {
        QMutexLocker lock(&mutex_);
        return scripts_;
    }
    // When set, every script fails with it, as one refused by plasmashell does.
    void failWith(const QString& text) {
        QMutexLocker lock(&mutex_);
        failure_ = text;
    }
    // Runs `f` on the containments under the shell's lock.
    template <typename F> auto withDesktops(F f) {
        QMutexLocker lock(&mutex_);
        return f(desktops_);
    }
    // plasmashell quits: its name leaves the bus.
    void quit() {
        onShellThread([] {
            QDBusConnection(QDBusConnection::connectToBus(QString(), QStringLiteral("shell")))
                .unregisterService(desktop::PlasmaShell::service);
        });
    }

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.kde.PlasmaShell\"><method "
                              "name=\"evaluateScript\"><arg name=\"script\" type=\"s\" "
                              "direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("evaluateScript") || message.arguments().isEmpty())
            return false;
        QMutexLocker lock(&mutex_);
        ++scripts_;
        const Result<QString> printed =
            failure_.isEmpty() ? desktops_.run(message.arguments().constFirst().toString())
                               : Result<QString>(Error::platform(failure_));
        connection.send(printed ? message.createReply(printed.value())
                                : message.createErrorReply(QDBusError::Failed,
                                                           printed.error().localizedDescription()));
        return true;
    }

private:
    template <typename F> void onShellThread(F f) {
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
    }

    const PrivateBus& bus_;
    QThread thread_;
    QMutex mutex_;
    StandInDesktops desktops_;
    int scripts_ = 0;
    QString failure_;
};

} // namespace plindo::test
