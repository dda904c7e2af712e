#pragma once

#include <QString>

namespace plindo::wlroots {

// Whether the running session is sway on Wayland: `--desktop sway`, or a Wayland session whose
// XDG_CURRENT_DESKTOP names sway (sway sets it in the environment of what it starts).
struct SwaySession {
    static bool accepts(const QString& currentDesktop, const QString& sessionType,
                        const QString& requested);
};

} // namespace plindo::wlroots
