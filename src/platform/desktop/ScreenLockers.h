#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDBusConnection;

namespace plindo::desktop {

// Finds a screen locker in the session that shows a screen of its own instead of the desktop's
// wallpaper (light-locker's greeter, i3lock's colour, slock, xsecurelock, xscreensaver...). Under
// such a locker the lock-screen picture never appears, and the window and the apply's message say
// so instead of pretending. Looks at this user's running processes and at the lock command XFCE is
// set to run. Safe from any thread.
class ScreenLockers {
public:
    struct Sources {
        // The process list's folder; each process is a numbered folder with its "comm" file.
        QString processRoot = QStringLiteral("/proc");
        // The lock command the desktop runs (XFCE's xfce4-session /general/LockCommand), empty
        // when none is set; no function where the desktop has no such setting.
        std::function<QString()> lockCommand;
        // Whether the LightDM greeter shows the lock picture (Plindo keeps the greeter's
        // picture): light-locker, which locks by switching to the greeter, shows it then.
        std::function<bool()> greeterShowsPicture;
    };

    explicit ScreenLockers(Sources sources);

    // The name of a running or configured locker that does not show the wallpaper, else empty.
    QString withoutWallpaper() const;

    // The status line's sentence about `locker`.
    static QString notice(const QString& locker);
    // The known locker a program name or command line runs ("/usr/bin/i3lock -c 000000" and
    // "i3lock-fancy" give "i3lock"), else empty.
    static QString knownLocker(const QString& command);
    // XFCE's lock command as xfconfd on `bus` holds it; empty when unset or unreachable.
    static QString xfceLockCommand(const QDBusConnection& bus);
    // The lockers known to show a screen of their own.
    static const QStringList& lockersWithoutWallpaper();

private:
    QString runningLocker() const;

    Sources sources_;
};

} // namespace plindo::desktop
