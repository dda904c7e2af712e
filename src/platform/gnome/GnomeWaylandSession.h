#pragma once

#include <QString>

namespace plindo::gnome {

// Whether the session is GNOME Shell on Wayland, where Plindo's Shell extension draws the desktop:
// a Wayland session (XDG_SESSION_TYPE) whose XDG_CURRENT_DESKTOP names GNOME (or `--desktop
// gnome`).
struct GnomeWaylandSession {
    static bool accepts(const QString& currentDesktop, const QString& sessionType,
                        const QString& requested);
};

} // namespace plindo::gnome
