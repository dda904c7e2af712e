/*
 * Checks ShellExtension's user notice, its install of the bundled Shell extension, and
 * GnomeWaylandSession's session check. The notice is empty only for the enabled state. Otherwise
 * it gives the enable command and the lock-screen-only consequence, adds a log-out hint for the
 * unknown state, and puts the failure text in parentheses. installIfMissing runs against temporary
 * home and system folders.
 */
#include "platform/gnome/ShellExtension.h"

#include "platform/gnome/GnomeWaylandSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo::gnome;
using State = ShellExtension::State;

namespace {

TEST(ShellExtension, TheNoticeNamesTheCommandAndTheLogOutOnlyWhileTheExtensionIsNotOn) {
    const QString command = QStringLiteral("gnome-extensions enable plindo@plindo.com");
    EXPECT_TRUE(ShellExtension::notice(State::enabled, {}).isEmpty());
    for (const State state : {State::unknown, State::disabled, State::failed}) {
        const QString notice = ShellExtension::notice(state, QStringLiteral("boom"));
        EXPECT_TRUE(notice.contains(command)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("lock screen picture only")))
            << notice.toStdString();
    }
    // Only the unknown state asks for a log out; a disabled extension is handled by the command
    // alone.
    EXPECT_TRUE(ShellExtension::notice(State::unknown, {}).contains(QStringLiteral("log out")));
    EXPECT_FALSE(ShellExtension::notice(State::disabled, {}).contains(QStringLiteral("log out")));
    EXPECT_TRUE(ShellExtension::notice(State::failed, QStringLiteral("boom"))
                    .contains(QStringLiteral("(boom)")));
}

TEST(ShellExtension, InstallsTheFormatOfTheRunningShellOnlyWhereNoneIsFound) {
    QTemporaryDir home, system;
    const QString relative = QStringLiteral("/gnome-shell/extensions/plindo@plindo.com");
    struct Case {
        int shellMajor;
        const char* marker; // a line only that format has
    };
    // Shell 43 gets the older format with an init function, and 45 the module format with a
    // default export. Each install returns true once, then false while the folder is there.
    for (const Case& c : {Case{43, "function init()"}, Case{45, "export default class"}}) {
        QDir(home.path() + relative).removeRecursively();
        ASSERT_TRUE(ShellExtension::installIfMissing(home.path(), {system.path()}, c.shellMajor));
        QFile script(home.path() + relative + QStringLiteral("/extension.js"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        EXPECT_TRUE(script.readAll().contains(c.marker)) << c.shellMajor;
        EXPECT_TRUE(QFile::exists(home.path() + relative + QStringLiteral("/metadata.json")));
        EXPECT_FALSE(ShellExtension::installIfMissing(home.path(), {system.path()}, c.shellMajor))
            << "already there";
    }
    // With the home copy gone but a metadata.json in the system folder, nothing is installed and
    // the home folder stays absent.
    QDir(home.path() + relative).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(system.path() + relative));
    QFile metadata(system.path() + relative + QStringLiteral("/metadata.json"));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    metadata.close();
    EXPECT_FALSE(ShellExtension::installIfMissing(home.path(), {system.path()}, 43))
        << "the system's copy serves";
    EXPECT_FALSE(QDir(home.path() + relative).exists());
}

TEST(GnomeWaylandSession, AcceptsGnomeOnWaylandOnly) {
    struct Case {
        const char* desktop;
        const char* type;
        const char* requested;
        bool accepted;
    };
    // Desktop names match within colon-separated lists, and the session type matches regardless of
    // case. A requested gnome accepts even a KDE desktop on Wayland, a requested xfce refuses
    // GNOME, and a gnome request with no session type is refused.
    const Case cases[] = {
        {"GNOME", "wayland", "", true},
        {"ubuntu:GNOME", "wayland", "", true},
        {"GNOME-Classic:GNOME", "Wayland", "", true},
        {"GNOME", "x11", "", false},
        {"KDE", "wayland", "", false},
        {"KDE", "wayland", "gnome", true},
        {"GNOME", "wayland", "xfce", false},
        {"", "", "gnome", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GnomeWaylandSession::accepts(c.desktop, c.type, c.requested), c.accepted)
            << c.desktop << " " << c.type << " " << c.requested;
}

} // namespace
