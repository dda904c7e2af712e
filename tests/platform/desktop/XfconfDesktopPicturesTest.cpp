/*
 * Runs XfconfDesktopPictures against a real xfconfd started on a private bus, with its store in a
 * temporary config folder. Each result is checked through xfconf-query run in the same
 * environment. A set writes the picture to every workspace of the monitor, a count taken from the
 * window manager's setting and from workspace entries already stored. A read looks at the
 * workspace on screen, and it gives nothing when a picture the app set was changed on a workspace
 * out of sight, so that a later set repairs it. Further tests cover outside changes, refusals, the
 * XFCE lock command and running without xfconfd or a bus.
 */
#include "platform/desktop/XfconfDesktopPictures.h"

#include "platform/desktop/ScreenLockers.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");
// Property prefix of the monitor that the fixture calls "screen", under screen 0.
const QString monitor = QStringLiteral("/backdrop/screen0/monitorscreen");

// A real xfconfd on the test's own bus, with its store in a temporary folder, and xfconf-query
// as the outside view of it.
class XfconfDesktopPicturesTest : public ::testing::Test {
protected:
    // The daemon gets the private bus address and its own config home. The class is built only
    // after the daemon owns its service name, because that can happen some time after the process
    // starts.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
        daemon.setProcessEnvironment(environment);
        daemon.start(xfconfd, {});
        ASSERT_TRUE(daemon.waitForStarted(30000));
        connection = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("app")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return connection->interface()
                    ->isServiceRegistered(XfconfDesktopPictures::service)
                    .value();
            },
            30000));
        // Only display 1 has a monitor name. The workspace getter reads shownWorkspace through
        // `this`, so a test changes the shown workspace by assigning that field.
        pictures = std::make_unique<XfconfDesktopPictures>(
            *connection,
            [](const plindo::Display& d) {
                return d.number == 1u ? QStringLiteral("screen") : QString();
            },
            [this] { return shownWorkspace; });
    }
    void TearDown() override {
        pictures.reset();
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        daemon.terminate();
        daemon.waitForFinished(10000);
    }

    // Runs with the fixture's environment so the tool reaches this daemon. It returns the trimmed
    // standard output, which the tests expect to be empty for a property that does not exist.
    QString query(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xfconf-query"), arguments);
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QString get(const QString& channel, const QString& property) {
        return query({"-c", channel, "-p", property});
    }
    // -n creates the property if it is missing and -t gives its type, so the test can seed
    // properties the daemon has never held.
    void set(const QString& channel, const QString& property, const QString& type,
             const QString& value) {
        query({"-c", channel, "-p", property, "-n", "-t", type, "-s", value});
    }
    QString picture(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("picture");
        return path;
    }

    test::PrivateBus bus;
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess daemon;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<XfconfDesktopPictures> pictures;
    int shownWorkspace = 0;
    const plindo::Display display{1u, QRectF(0, 0, 800, 600), 1.0};
};

TEST_F(XfconfDesktopPicturesTest, ASetReachesEveryWorkspaceOfTheMonitorZoomed) {
    // Workspaces 0 and 5 known for this monitor, three in the window manager: six in all.
    set("xfwm4", "/general/workspace_count", "int", "3");
    set("xfce4-desktop", monitor + "/workspace0/last-image", "string", "/old.png");
    set("xfce4-desktop", monitor + "/workspace5/last-image", "string", "/old.png");
    set("xfce4-desktop", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "string",
        "/other.png");
    EXPECT_TRUE(pictures->problem().isEmpty()) << pictures->problem().toStdString();

    const QString lock = picture("lock.png");
    ASSERT_TRUE(pictures->setDesktopImageUrl(QUrl::fromLocalFile(lock), display, {}).ok());
    // Because workspace 5 is known, the count rises to six, above the window manager's three.
    // Workspaces 0 to 5 are all written, and workspace 6, never known, stays unset. The HDMI-1
    // monitor keeps its own picture.
    for (int n = 0; n < 6; ++n) {
        const QString base = monitor + QStringLiteral("/workspace%1/").arg(n);
        EXPECT_EQ(get("xfce4-desktop", base + "last-image"), lock) << n;
        EXPECT_EQ(get("xfce4-desktop", base + "image-style"), "5") << n;
    }
    EXPECT_EQ(get("xfce4-desktop", monitor + "/workspace6/last-image"), "");
    EXPECT_EQ(get("xfce4-desktop", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image"),
              "/other.png");
    EXPECT_EQ(pictures->desktopImageUrl(display), QUrl::fromLocalFile(lock));
}

TEST_F(XfconfDesktopPicturesTest, AnOutsideChangeIsReadAndSignalled) {
    // Nothing is stored yet, so the read is empty. An outside write to workspace 0 must then reach
    // the class as a change signal within 10 s.
    EXPECT_EQ(pictures->desktopImageUrl(display), std::nullopt);
    QSignalSpy changed(pictures.get(), &SessionDesktopPictures::changed);
    const QString outside = picture("outside.png");
    set("xfce4-desktop", monitor + "/workspace0/last-image", "string", outside);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(pictures->desktopImageUrl(display), QUrl::fromLocalFile(outside));
}

TEST_F(XfconfDesktopPicturesTest, RefusesWhatXfdesktopCouldNotShow) {
    set("xfce4-desktop", monitor + "/workspace0/last-image", "string", "/kept.png");
    const QString unreadable = picture("unreadable.png");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // With all permissions removed, the file can still be opened only when running as root, in
    // which case it would not be refused. So that case is added only when the open fails.
    const bool root = QFile(unreadable).open(QIODevice::ReadOnly);
    struct Case {
        QUrl url;
        plindo::Display display;
    };
    // A missing file, a remote URL and a display with no monitor name. Each must be refused with a
    // description, and workspace 0 must keep its seeded value.
    QList<Case> cases{{QUrl::fromLocalFile(folder.filePath("missing.png")), display},
                      {QUrl(QStringLiteral("https://example.com/a.png")), display},
                      {QUrl::fromLocalFile(picture("fine.png")), plindo::Display{2u, {}, 1.0}}};
    if (!root) // root reads every file
        cases.append({QUrl::fromLocalFile(unreadable), display});
    for (const Case& c : cases) {
        const Result<void> result = pictures->setDesktopImageUrl(c.url, c.display, {});
        ASSERT_FALSE(result.ok()) << c.url.toString().toStdString();
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
    }
    EXPECT_EQ(get("xfce4-desktop", monitor + "/workspace0/last-image"), "/kept.png");
}

TEST_F(XfconfDesktopPicturesTest, AReadIsTheShownWorkspacesPictureOrAskForRepair) {
    set("xfwm4", "/general/workspace_count", "int", "3");
    const QString lock = picture("lock.png");
    const QString outside = picture("outside.png");
    struct Case {
        bool setFirst;                 // Plindo set `lock` on every workspace first
        QMap<int, QString> afterwards; // then these workspaces were changed from outside
        int shown;
        std::optional<QString> read; // none: reads as showing nothing, so a sweep puts it back
    };
    // Trace of the fourth case: the app sets lock on workspaces 0 to 2, workspace 1 is then set to
    // outside, and workspace 0 is shown. The shown picture is still lock, but another workspace
    // differs, so the read is empty. With workspace 1 shown, the same change is the user's own and
    // reads as outside.
    const Case cases[] = {
        {true, {}, 0, lock},
        {true, {}, 2, lock},
        // The user's change on the workspace on screen is theirs to adopt...
        {true, {{1, outside}}, 1, outside},
        // ...one on a workspace out of sight is repaired, as is one that lost its picture.
        {true, {{1, outside}}, 0, std::nullopt},
        {true, {{2, ""}}, 0, std::nullopt},
        {true, {{1, outside}}, 2, std::nullopt},
        // Pictures Plindo did not set are read as they are, workspace by workspace.
        {false, {{0, lock}, {1, outside}}, 1, outside},
        {false, {{0, lock}, {1, outside}}, 0, lock},
        {false, {{0, lock}}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty /backdrop (-r removes, -R recursively) and a fresh
        // object, so no record of an earlier set carries over.
        query({"-c", "xfce4-desktop", "-p", "/backdrop", "-r", "-R"});
        pictures = std::make_unique<XfconfDesktopPictures>(
            *connection, [](const plindo::Display&) { return QStringLiteral("screen"); },
            [this] { return shownWorkspace; });
        if (c.setFirst) {
            ASSERT_TRUE(pictures->setDesktopImageUrl(QUrl::fromLocalFile(lock), display, {}).ok());
        }
        for (auto it = c.afterwards.cbegin(); it != c.afterwards.cend(); ++it) {
            const QString property =
                monitor + QStringLiteral("/workspace%1/last-image").arg(it.key());
            // An empty value means the property is removed, so that workspace has lost its
            // picture.
            if (it.value().isEmpty())
                query({"-c", "xfce4-desktop", "-p", property, "-r"});
            else
                set("xfce4-desktop", property, "string", it.value());
        }
        shownWorkspace = c.shown;
        const std::optional<QUrl> expected =
            c.read ? std::optional<QUrl>(QUrl::fromLocalFile(*c.read)) : std::nullopt;
        EXPECT_EQ(pictures->desktopImageUrl(display), expected)
            << c.setFirst << " shown " << c.shown;
        // Where the read came back empty after a set, setting the same picture again must restore
        // every workspace, and the read then gives lock once more.
        if (c.setFirst && !c.read) {
            // The sweep's repair writes every workspace again, and the read is whole.
            ASSERT_TRUE(pictures->setDesktopImageUrl(QUrl::fromLocalFile(lock), display, {}).ok());
            EXPECT_EQ(pictures->desktopImageUrl(display), QUrl::fromLocalFile(lock));
        }
    }
}

TEST_F(XfconfDesktopPicturesTest, XfcesLockCommandIsReadForTheLockerCheck) {
    // The answer is empty while no LockCommand is stored, then the stored command after the
    // outside set. An unopened connection also gives an empty answer.
    EXPECT_EQ(ScreenLockers::xfceLockCommand(*connection), "");
    set("xfce4-session", "/general/LockCommand", "string", "light-locker-command -l");
    EXPECT_EQ(ScreenLockers::xfceLockCommand(*connection), "light-locker-command -l");
    EXPECT_EQ(ScreenLockers::xfceLockCommand(QDBusConnection(QStringLiteral("none"))), "");
}

// The private bus runs but has no xfconfd, and the problem, the set's error and the empty read all
// reflect that. The object is scoped so it is destroyed before its named connection is dropped. An
// unopened connection reports instead that there is no session bus.
TEST(XfconfDesktopPicturesMissing, WithoutXfconfdTheProblemAndEverySetSaySo) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QTemporaryDir folder;
    const QString path = folder.filePath("lock.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        XfconfDesktopPictures pictures(
            bus.connect(QStringLiteral("lonely")),
            [](const plindo::Display&) { return QStringLiteral("screen"); });
        EXPECT_TRUE(pictures.problem().contains("xfconfd")) << pictures.problem().toStdString();
        const Result<void> result = pictures.setDesktopImageUrl(QUrl::fromLocalFile(path),
                                                                plindo::Display{1u, {}, 1.0}, {});
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().localizedDescription().contains("xfconfd"));
        EXPECT_EQ(pictures.desktopImageUrl(plindo::Display{1u, {}, 1.0}), std::nullopt);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
    XfconfDesktopPictures noBus(QDBusConnection(QStringLiteral("none")),
                                [](const plindo::Display&) { return QStringLiteral("screen"); });
    EXPECT_TRUE(noBus.problem().contains("no session bus"));
}

} // namespace
