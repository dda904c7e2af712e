#pragma once

#include <QString>
#include <optional>

namespace plindo::desktop {

// The desktops whose wallpaper store Plindo knows: GSettings for GNOME, Cinnamon and MATE, xfconf
// for XFCE, the root window's picture for any other EWMH window manager on X11, and KDE Plasma's
// locker and desktop containments.
enum class DesktopKind { gnome, cinnamon, mate, xfce, x11, plasma };

// Which desktop the running session is, or why Plindo cannot keep a desktop picture in it.
struct DesktopSession {
    std::optional<DesktopKind> kind;
    // When there is no kind: the plain reason, shown on the window's status line and as the error
    // of an apply.
    QString problem;

    // `currentDesktop` and `sessionType` are XDG_CURRENT_DESKTOP and XDG_SESSION_TYPE,
    // `requested` the command line's `--desktop` value (empty when not given), `x11Display`
    // whether an X11 display is reachable. The request wins over the session's own names. KDE
    // Plasma draws the desktop itself, on X11 or Wayland; nothing else is chosen without X11: a
    // Wayland compositor keeps every ordinary window above a desktop-type one, so the canvas would
    // cover the user's apps (sway has a host of its own, chosen before this).
    static DesktopSession choose(const QString& currentDesktop, const QString& sessionType,
                                 const QString& requested, bool x11Display);

    // "gnome", "cinnamon", "mate", "xfce", "x11" or "plasma" ("kde" is read as "plasma" too).
    static QString name(DesktopKind kind);
    static std::optional<DesktopKind> fromName(const QString& name);
};

} // namespace plindo::desktop
