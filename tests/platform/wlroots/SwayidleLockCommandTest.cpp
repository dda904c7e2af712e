/*
 * Tests SwayidleLockCommand::in against a fake proc directory. It finds a swayidle process by its
 * comm file and returns the first of its arguments that names a screen locker other than swaylock,
 * or an empty string. ScreenLockers::knownLocker then maps that command to the locker's file name.
 */
#include "platform/wlroots/SwayidleLockCommand.h"

#include "platform/desktop/ScreenLockers.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo::wlroots;

namespace {

// A command line as the kernel gives it: each argument ended by a NUL.
QByteArray cmdline(const QStringList& arguments) {
    // Splitting these bytes on spaces would be wrong: an argument such as "swaylock -f" holds a
    // space but ends only at its NUL.
    QByteArray bytes;
    for (const QString& argument : arguments)
        bytes += argument.toLocal8Bit() + '\0';
    return bytes;
}

} // namespace

TEST(SwayidleLockCommand, FindsALockerSwayidleRuns) {
    struct Case {
        const char* name;
        QByteArray comm;
        QStringList arguments;
        QString found;
    };
    // gtklock -d is returned rather than the later bare gtklock, and /usr/bin/hyprlock leads
    // knownLocker to hyprlock, the file name of the command's first word.
    const Case cases[] = {
        {"swaylock shows the picture",
         "swayidle\n",
         {"swayidle", "-w", "timeout", "300", "swaylock -f"},
         ""},
        {"gtklock does not",
         "swayidle\n",
         {"swayidle", "timeout", "300", "gtklock -d", "before-sleep", "gtklock"},
         "gtklock -d"},
        {"a path to hyprlock",
         "swayidle\n",
         {"swayidle", "timeout", "600", "/usr/bin/hyprlock"},
         "/usr/bin/hyprlock"},
        {"another program naming a locker", "bash\n", {"bash", "-c", "gtklock"}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir proc;
        plindo::test::writeFile(proc.filePath("4242/comm"), c.comm);
        plindo::test::writeFile(proc.filePath("4242/cmdline"), cmdline(c.arguments));
        plindo::test::writeFile(proc.filePath("self/comm"), "swayidle\n"); // not a process
        EXPECT_EQ(SwayidleLockCommand::in(proc.path()), c.found) << c.name;
        EXPECT_EQ(plindo::desktop::ScreenLockers::knownLocker(SwayidleLockCommand::in(proc.path())),
                  c.found.isEmpty() ? QString() : QFileInfo(c.found.section(' ', 0, 0)).fileName())
            << c.name;
    }
}
