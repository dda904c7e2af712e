#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plindo {

// What the process was started to do, read from its arguments (Qt's own options already taken
// out). Without a command the process is the app: it may carry "--launched-at-login" (the
// autostart entry) and "--desktop NAME" (which desktop to drive on a real session). With a command
// it is a short-lived client of the running app: "apply --desktop FILE --lock FILE", "status" or
// "quit". "--desktop" therefore names a session before a command and a file after "apply".
struct CommandLine {
    // `renderDesktop` ("--desktop-renderer") is the process a desktop shell starts to draw the
    // desktop choice; it takes no other argument.
    enum class Command { launch, apply, status, quit, version, help, renderDesktop };

    Command command = Command::launch;
    QString desktopFile; // apply: as typed, relative to the caller's folder
    QString lockFile;
    std::optional<QString>
        session; // "gnome", "cinnamon", "mate", "xfce", "x11", "plasma" or "sway"
    bool launchedAtLogin = false;
    QString error; // set when the arguments cannot be understood; the rest is then meaningless

    // `arguments` starts with the program's name.
    static CommandLine parse(const QStringList& arguments);
    static QString usage();
    static const QStringList& sessions();

    bool isValid() const { return error.isEmpty(); }
    // True for the commands a client sends to the running app.
    bool talksToRunningApp() const {
        return command == Command::apply || command == Command::status || command == Command::quit;
    }
};

} // namespace plindo
