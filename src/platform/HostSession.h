#pragma once

#include <QString>
#include <QStringList>

namespace plindo {

// What the host chooser read from the session, handed to each host so that it can say whether it
// serves the session and build itself for it.
struct HostSession {
    // XDG_CURRENT_DESKTOP as given: a colon-separated list, most specific first ("ubuntu:GNOME").
    QString currentDesktop;
    // XDG_SESSION_TYPE: "x11", "wayland", or empty.
    QString sessionType;
    // The command line's `--desktop NAME`; empty when not given. It wins over the session's names.
    QString requested;
    // Qt's platform plugin ("xcb", "wayland", "offscreen", ...).
    QString platformName;
    // The application's arguments.
    QStringList arguments;
};

} // namespace plindo
