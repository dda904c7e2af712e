#pragma once

#include <QString>

namespace plindo::wlroots {

// The lock command swayidle, the idle manager of sway sessions, runs when it names a locker that
// shows a screen of its own ("timeout 300 'gtklock -d'"): for ScreenLockers' lock-command source,
// so that the status line says so before the first lock. Looks at this user's running swayidle
// processes under `processRoot` (each a numbered folder with "comm" and "cmdline"); empty when
// none runs such a locker. Safe from any thread.
class SwayidleLockCommand {
public:
    static QString in(const QString& processRoot = QStringLiteral("/proc"));
};

} // namespace plindo::wlroots
