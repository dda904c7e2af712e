/*
 * Checks which running or configured screen locker ScreenLockers reports as drawing its own screen
 * instead of the desktop's wallpaper, using fake process lists from processList. An empty name
 * means no such locker was found. The last test checks the message DesktopSystemInfo gives once a
 * picture is applied.
 */
#include "platform/desktop/ScreenLockers.h"

#include "ProcessList.h"
#include "platform/desktop/DesktopSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace plindo::desktop;

namespace {

using plindo::test::processList;

TEST(ScreenLockers, FindsALockerThatShowsItsOwnScreen) {
    struct Case {
        QStringList running;
        std::optional<QString> lockCommand; // none: the desktop has no such setting
        QString found;
    };
    // Running processes match only on their exact names, so near names like slockd or my-i3lock
    // find nothing. The list's own self folder is not counted either, since the empty list finds
    // nothing. A lock command is matched by how its program name begins, with any folder dropped,
    // so /usr/bin/i3lock and i3lock-fancy both give i3lock. A command naming a locker that shows
    // the wallpaper finds nothing, but a matching running process still counts.
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"bash", "xfdesktop", "light-locker"}, std::nullopt, "light-locker"},
        {{"i3lock"}, std::nullopt, "i3lock"},
        {{"xsecurelock"}, std::nullopt, "xsecurelock"},
        {{"slock"}, std::nullopt, "slock"},
        {{"xscreensaver"}, std::nullopt, "xscreensaver"},
        // Lockers that show the desktop's wallpaper, and names that only look alike.
        {{"xfce4-screensaver", "gnome-screensaver", "cinnamon-screens", "mate-screensaver"},
         std::nullopt,
         ""},
        {{"slockd", "my-i3lock", "xlockmore-helper"}, std::nullopt, ""},
        // XFCE's configured lock command, also when nothing runs yet.
        {{}, "light-locker-command -l", "light-locker"},
        {{}, "/usr/bin/i3lock -c 000000", "i3lock"},
        {{}, "i3lock-fancy", "i3lock"},
        {{}, "xfce4-screensaver-command --lock", ""},
        {{}, "", ""},
        {{"slock"}, "xfce4-screensaver-command --lock", "slock"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ScreenLockers::Sources sources{processList(folder, c.running), {}, {}};
        if (c.lockCommand)
            sources.lockCommand = [command = *c.lockCommand] { return command; };
        EXPECT_EQ(ScreenLockers(sources).withoutWallpaper(), c.found)
            << c.running.join(' ').toStdString() << " / "
            << c.lockCommand.value_or("-").toStdString();
    }
}

TEST(ScreenLockers, LightLockerShowsTheGreetersPictureWhenPlindoKeepsIt) {
    QTemporaryDir folder;
    const QString root = processList(folder, {"light-locker"});
    // The third source says whether the greeter shows the app's picture. While it does, this
    // locker is not reported, whether it is found running or named by the lock command. The i3lock
    // command is reported regardless, and once the source says false, the running locker is
    // reported again.
    ScreenLockers::Sources sources{root, {}, [] { return true; }};
    EXPECT_EQ(ScreenLockers(sources).withoutWallpaper(), "");
    sources.lockCommand = [] { return QStringLiteral("light-locker-command -l"); };
    EXPECT_EQ(ScreenLockers(sources).withoutWallpaper(), "");
    // Other lockers show no greeter.
    sources.lockCommand = [] { return QStringLiteral("i3lock"); };
    EXPECT_EQ(ScreenLockers(sources).withoutWallpaper(), "i3lock");
    sources.greeterShowsPicture = [] { return false; };
    sources.lockCommand = {};
    EXPECT_EQ(ScreenLockers(sources).withoutWallpaper(), "light-locker");
}

TEST(ScreenLockers, AnotherUsersLockerGuardsAnotherSession) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a process folder of another user";
    QTemporaryDir folder;
    const QString root = processList(folder, {"light-locker"});
    // The process folder is handed to another user id, and a locker owned by someone else is not
    // reported.
    ASSERT_EQ(::chown(QFile::encodeName(root + "/100").constData(), 65534, 65534), 0);
    EXPECT_EQ(ScreenLockers({root, {}, {}}).withoutWallpaper(), "");
}

TEST(ScreenLockers, AMissingProcessListFindsNothing) {
    // A process root that does not exist gives an empty answer, not an error.
    EXPECT_EQ(ScreenLockers({QStringLiteral("/nonexistent/proc"), {}, {}}).withoutWallpaper(), "");
}

TEST(DesktopSystemInfo, TheAppliedMessageNamesTheDesktopsWayToLockOrSaysItWontShow) {
    struct Case {
        std::optional<DesktopKind> kind;
        QString locker;
        QString message;
    };
    // Each desktop kind names its own lock key. A kind with no key, or no known kind, leaves the
    // key out. Any locker that was found replaces the whole message with a warning naming it.
    const Case cases[] = {
        {DesktopKind::gnome, "",
         "Done. Lock your screen (Super+L) to see your lock screen wallpaper."},
        {DesktopKind::cinnamon, "",
         "Done. Lock your screen (Ctrl+Alt+L) to see your lock screen wallpaper."},
        {DesktopKind::mate, "",
         "Done. Lock your screen (Ctrl+Alt+L) to see your lock screen wallpaper."},
        {DesktopKind::xfce, "",
         "Done. Lock your screen (Ctrl+Alt+L) to see your lock screen wallpaper."},
        {DesktopKind::plasma, "",
         "Done. Lock your screen (Meta+L) to see your lock screen wallpaper."},
        {DesktopKind::x11, "", "Done. Lock your screen to see your lock screen wallpaper."},
        {std::nullopt, "", "Done. Lock your screen to see your lock screen wallpaper."},
        {DesktopKind::xfce, "light-locker",
         "Done. Your screen locker (light-locker) doesn't show the wallpaper, so the lock screen "
         "picture won't appear when you lock."},
    };
    for (const Case& c : cases) {
        const DesktopSystemInfo info(c.kind, [locker = c.locker] { return locker; });
        EXPECT_EQ(info.appliedMessage(), c.message) << c.message.toStdString();
        EXPECT_EQ(info.operatingSystemVersion().majorVersion, 26);
    }
}

} // namespace
