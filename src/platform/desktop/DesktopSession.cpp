/*
 * Picks the desktop kind for the running session and maps kinds to and from their short names.
 * `choose` tries the explicit request first, then the XDG_CURRENT_DESKTOP list. Plasma is accepted
 * on any session type. Every other kind needs a session that is not Wayland and a reachable X11
 * display, and an unrecognised desktop on X11 becomes the bare x11 kind.
 */
#include "platform/desktop/DesktopSession.h"

#include <QStringList>

namespace plindo::desktop {

namespace {

// The order `fromName` tries; each enum value appears once, so every name `name` returns is
// accepted back.
constexpr DesktopKind allKinds[] = {DesktopKind::gnome, DesktopKind::cinnamon, DesktopKind::mate,
                                    DesktopKind::xfce,  DesktopKind::x11,      DesktopKind::plasma};

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME",
// "X-Cinnamon", "GNOME-Flashback:GNOME"); the first name we know decides.
std::optional<DesktopKind> fromCurrentDesktop(const QString& value) {
    for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Entries are trimmed and lower-cased before matching, and an unknown entry is skipped for
        // the next one: "ubuntu:GNOME" gives gnome from its second entry.
        const QString name = entry.trimmed().toLower();
        if (name == QLatin1String("kde"))
            return DesktopKind::plasma;
        if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon"))
            return DesktopKind::cinnamon;
        if (name == QLatin1String("mate"))
            return DesktopKind::mate;
        if (name == QLatin1String("xfce"))
            return DesktopKind::xfce;
        if (name == QLatin1String("gnome") || name == QLatin1String("unity") ||
            name == QLatin1String("gnome-flashback") || name == QLatin1String("budgie"))
            return DesktopKind::gnome;
    }
    return std::nullopt;
}

} // namespace

QString DesktopSession::name(DesktopKind kind) {
    switch (kind) {
    case DesktopKind::gnome:
        return QStringLiteral("gnome");
    case DesktopKind::cinnamon:
        return QStringLiteral("cinnamon");
    case DesktopKind::mate:
        return QStringLiteral("mate");
    case DesktopKind::xfce:
        return QStringLiteral("xfce");
    case DesktopKind::x11:
        return QStringLiteral("x11");
    case DesktopKind::plasma:
        return QStringLiteral("plasma");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<DesktopKind> DesktopSession::fromName(const QString& text) {
    // Unlike the session's list, the request is matched exactly: "KDE" or "Gnome" is refused.
    if (text == QLatin1String("kde"))
        return DesktopKind::plasma;
    for (DesktopKind kind : allKinds)
        if (text == name(kind))
            return kind;
    return std::nullopt;
}

DesktopSession DesktopSession::choose(const QString& currentDesktop, const QString& sessionType,
                                      const QString& requested, bool x11Display) {
    std::optional<DesktopKind> kind;
    if (!requested.isEmpty()) {
        kind = fromName(requested);
        if (!kind)
            return {std::nullopt, QStringLiteral("Plindo doesn't know the desktop “%1”. Use gnome, "
                                                 "cinnamon, mate, xfce, x11 or plasma.")
                                      .arg(requested)};
    }
    // A valid request skips the session's own list entirely.
    if (!kind)
        kind = fromCurrentDesktop(currentDesktop);
    // Plasma draws its own desktop, on Wayland too; the others need X11 for the canvas.
    if (kind == DesktopKind::plasma)
        return {kind, {}};
    // Example: "GNOME" on a Wayland session is refused here even with an X11 display, while "KDE"
    // on Wayland was already accepted above.
    if (sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return {std::nullopt,
                QStringLiteral("Plindo doesn't support this Wayland desktop yet: it keeps a "
                               "desktop picture on sway and KDE Plasma, or in an X11 session.")};
    if (!x11Display)
        return {std::nullopt, QStringLiteral("Plindo can't keep a desktop picture here: there is "
                                             "no X11 display.")};
    // An X11 session whose desktop is unnamed or unknown falls back to x11, the root window's
    // picture.
    return {kind.value_or(DesktopKind::x11), {}};
}

} // namespace plindo::desktop
