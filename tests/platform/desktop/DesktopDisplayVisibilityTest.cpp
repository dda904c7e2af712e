/*
 * Runs DesktopDisplayVisibility over LogindSession and UPowerBattery on a private D-Bus, with
 * ServiceDouble objects standing in for logind and UPower. Each double answers Get from its values
 * table and, when the test changes state, sends PropertiesChanged or PrepareForSleep; the test
 * waits for the changed signal after every step. The second test checks that a bus without the
 * services, or no bus at all, leaves every state false and never emits changed.
 */
#include "platform/desktop/DesktopDisplayVisibility.h"

#include "platform/desktop/LogindSession.h"
#include "platform/desktop/UPowerBattery.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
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

const QString logindPath = QStringLiteral("/org/freedesktop/login1");
// The path for session "7", the id handed to LogindSession; GetSession returns it whatever is
// asked.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_7");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");

// A system service as far as the visibility needs it: properties read with Get and changed with
// PropertiesChanged, and logind's GetSession.
class ServiceDouble : public QDBusVirtualObject {
public:
    ServiceDouble(QDBusConnection bus, const QString& service, const QString& root)
        : bus_(std::move(bus)) {
        bus_.registerVirtualObject(root, this, QDBusConnection::SubPath);
        bus_.registerService(service);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("GetSession")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            // The key joins path, interface and property with spaces, for example
            // "/org/freedesktop/UPower org.freedesktop.UPower OnBattery".
            const QString key = message.path() + QLatin1Char(' ') +
                                message.arguments().value(0).toString() + QLatin1Char(' ') +
                                message.arguments().value(1).toString();
            // An unknown key returns false, so the double sends no answer to that call.
            if (!values.contains(key))
                return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(values[key]))));
            return true;
        }
        return false;
    }

    // Stores the value and then signals it in PropertiesChanged's layout: the interface, a map of
    // changed values and an empty list of invalidated names.
    void set(const QString& path, const QString& interface, const QString& name, bool value) {
        values[path + QLatin1Char(' ') + interface + QLatin1Char(' ') + name] = value;
        QDBusMessage signal =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        signal << interface << QVariantMap{{name, value}} << QStringList();
        bus_.send(signal);
    }
    // PrepareForSleep carries true as sleep begins and false on waking.
    void prepareForSleep(bool starting) {
        QDBusMessage signal =
            QDBusMessage::createSignal(logindPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                       QStringLiteral("PrepareForSleep"));
        signal << starting;
        bus_.send(signal);
    }

    QHash<QString, bool> values;

private:
    QDBusConnection bus_;
};

const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");

TEST(DesktopDisplayVisibilityTest, FollowsLockSleepAndBatteryOverTheBus) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    {
        ServiceDouble logind(bus.connect(QStringLiteral("logind")), LogindSession::service,
                             logindPath);
        ServiceDouble upower(bus.connect(QStringLiteral("upower")), UPowerBattery::service,
                             upowerPath);
        // The values are preset before the app's objects exist, so their first reads find the
        // session locked and the machine on battery.
        logind.values[sessionPath + " " + sessionInterface + " LockedHint"] = true;
        upower.values[upowerPath + " " + upowerInterface + " OnBattery"] = true;

        const QDBusConnection app = bus.connect(QStringLiteral("app"));
        LogindSession session(app, QStringLiteral("7"));
        UPowerBattery battery(app);
        DesktopDisplayVisibility visibility(session, battery);
        QSignalSpy changed(&visibility, &DisplayVisibility::changed);

        // The first reads find the session locked and the machine on battery.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return visibility.isLocked() && visibility.isOnBattery(); }, 10000));
        // Two states moved from false to true, so at least two changed signals are expected.
        EXPECT_GE(changed.count(), 2);
        // No display counts as covered, even while the session is locked.
        EXPECT_TRUE(visibility.coveredDisplays().isEmpty());
        EXPECT_FALSE(visibility.isAsleep());

        struct Step {
            const char* what;
            std::function<void()> act;
            bool locked, asleep, onBattery;
        };
        // Each step flips one input and lists all three expected states, so a step that disturbs
        // another state fails. For example, "sleep" must still read unlocked and on mains from the
        // steps before it.
        const QList<Step> steps = {
            {"unlock", [&] { logind.set(sessionPath, sessionInterface, "LockedHint", false); },
             false, false, true},
            {"mains", [&] { upower.set(upowerPath, upowerInterface, "OnBattery", false); }, false,
             false, false},
            {"sleep", [&] { logind.prepareForSleep(true); }, false, true, false},
            {"wake", [&] { logind.prepareForSleep(false); }, false, false, false},
            {"battery", [&] { upower.set(upowerPath, upowerInterface, "OnBattery", true); }, false,
             false, true},
            {"lock", [&] { logind.set(sessionPath, sessionInterface, "LockedHint", true); }, true,
             false, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Clearing first means the wait below can only be satisfied by this step's signal.
            changed.clear();
            step.act();
            ASSERT_TRUE(changed.wait(10000));
            EXPECT_EQ(visibility.isLocked(), step.locked);
            EXPECT_EQ(visibility.isAsleep(), step.asleep);
            EXPECT_EQ(visibility.isOnBattery(), step.onBattery);
        }

        // Another interface's property of the same name, and a value that does not change, are
        // no change.
        changed.clear();
        // Only the last send alters state, turning locked from true to false. The other
        // interface's OnBattery is ignored, and OnBattery true equals the current value, so
        // exactly one changed signal follows.
        upower.set(upowerPath, QStringLiteral("org.example.Other"), "OnBattery", false);
        upower.set(upowerPath, upowerInterface, "OnBattery", true);
        logind.set(sessionPath, sessionInterface, "LockedHint", false);
        ASSERT_TRUE(changed.wait(10000));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(visibility.isOnBattery());
        EXPECT_FALSE(visibility.isLocked());
    }
    // The connections are dropped only after the scope has destroyed every object that used them.
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("upower"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

TEST(DesktopDisplayVisibilityTest, ABusWithoutTheServicesReadsAsSeen) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    {
        const QDBusConnection app = bus.connect(QStringLiteral("lonely"));
        LogindSession session(app, QString());
        UPowerBattery battery(app);
        DesktopDisplayVisibility visibility(session, battery);
        QSignalSpy changed(&visibility, &DisplayVisibility::changed);
        // Both questions get their "no such service" answer; nothing changes.
        QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // The bus answers this connection's messages in order, so once Ping's reply arrives, the
        // error replies to the earlier calls have been sent too; processEvents then handles them.
        EXPECT_EQ(app.call(ping).type(), QDBusMessage::ReplyMessage);
        QCoreApplication::processEvents();
        // With no session found, the lock is not watched.
        EXPECT_FALSE(session.isWatchingLock());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(visibility.isLocked());
        EXPECT_FALSE(visibility.isAsleep());
        EXPECT_FALSE(visibility.isOnBattery());
        EXPECT_TRUE(visibility.coveredDisplays().isEmpty());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));

    // No bus at all.
    LogindSession session(QDBusConnection(QStringLiteral("none")), QString());
    UPowerBattery battery(QDBusConnection(QStringLiteral("none")));
    DesktopDisplayVisibility visibility(session, battery);
    EXPECT_FALSE(visibility.isLocked());
    EXPECT_FALSE(visibility.isOnBattery());
}

} // namespace
