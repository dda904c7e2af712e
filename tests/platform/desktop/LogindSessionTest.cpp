/*
 * Runs LogindSession and DesktopWorkspace against a logind double on a private bus. The double
 * answers GetSession with one fixed session path, and it answers any property Get on that path
 * with its `locked` value. It can also send the manager's PrepareForSleep signal and the session's
 * PropertiesChanged signal. The tests check that only the return from sleep counts as a wake, that
 * only the session interface's LockedHint counts as a lock change, and that nothing is watched
 * when there is no bus.
 */
#include "platform/desktop/LogindSession.h"

#include "platform/desktop/DesktopWorkspace.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// logind as far as the session needs it: GetSession and the session's LockedHint.
class LogindDouble : public QDBusVirtualObject {
public:
    // SubPath registration lets this one object also receive calls on the session path below
    // /org/freedesktop/login1. Owning the service name lets the session reach it by name.
    explicit LogindDouble(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this,
                                   QDBusConnection::SubPath);
        bus_.registerService(LogindSession::service);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("GetSession")) {
            askedFor = message.arguments().value(0).toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            return true;
        }
        // Any Get on the session path is answered with the lock value, whatever property is asked
        // for. The value is wrapped in QDBusVariant because a property read returns a variant.
        // Since `locked` starts true, the first read finds the session locked.
        if (message.member() == QLatin1String("Get") && message.path() == sessionPath) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(locked))));
            return true;
        }
        return false;
    }

    void prepareForSleep(bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << starting;
        bus_.send(signal);
    }
    // Changes the value that later Gets return, then announces it in PropertiesChanged form: the
    // interface name, a map of changed properties, and an empty list of invalidated ones.
    void setLocked(bool value, const QString& interface = "org.freedesktop.login1.Session") {
        locked = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << interface << QVariantMap{{QStringLiteral("LockedHint"), value}} << QStringList();
        bus_.send(signal);
    }

    QString askedFor;
    bool locked = true;

private:
    QDBusConnection bus_;
};

TEST(LogindSessionTest, ReportsWakeAndTheEndOfALockOverTheBus) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    {
        LogindDouble logind(bus.connect(QStringLiteral("logind")));
        LogindSession session(bus.connect(QStringLiteral("app")), QStringLiteral("32"));
        DesktopWorkspace workspace(session);
        QSignalSpy woke(&workspace, &Workspace::didWake);
        QSignalSpy unlocked(&workspace, &Workspace::screensDidWake);
        QSignalSpy lockChanges(&session, &LogindSession::lockedChanged);

        ASSERT_TRUE(QTest::qWaitFor([&] { return session.isWatchingLock(); }, 10000));
        EXPECT_EQ(logind.askedFor, "32");
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.isLocked(); }, 10000));

        // Going to sleep is not a wake; coming back is.
        logind.prepareForSleep(true);
        logind.prepareForSleep(false);
        ASSERT_TRUE(woke.wait(10000));
        EXPECT_EQ(woke.count(), 1);

        // Another interface's property of the same name is not the session's lock.
        logind.setLocked(false, QStringLiteral("org.example.Other"));
        logind.setLocked(false);
        ASSERT_TRUE(unlocked.wait(10000));
        EXPECT_EQ(unlocked.count(), 1);
        EXPECT_FALSE(session.isLocked());
        // Re-locking arrives as the second lock change, after the unlock, and it wakes nothing, so
        // both wake counts stay at one.
        logind.setLocked(true);
        ASSERT_TRUE(lockChanges.wait(10000));
        EXPECT_EQ(lockChanges.count(), 2);
        EXPECT_EQ(lockChanges.last().first().toBool(), true);
        EXPECT_EQ(unlocked.count(), 1);
        EXPECT_EQ(woke.count(), 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

TEST(LogindSessionTest, WithoutABusNothingIsReported) {
    // A named connection that was never opened, so the session watches nothing and reports
    // unlocked.
    LogindSession session(QDBusConnection(QStringLiteral("none")), QString());
    EXPECT_FALSE(session.isWatchingLock());
    EXPECT_FALSE(session.isLocked());
}

} // namespace
