#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDBusConnection;

namespace plindo::desktop {

// Finds the program that draws the desktop window with its icons in this session: xfdesktop with
// icons on, Cinnamon's nemo-desktop, MATE's caja, GNOME's desktop-icons extension. That window
// holds the desktop's backdrop and its icons together, so a canvas window above it would hide the
// icons and the desktop's own menu; where one runs, a picture desktop is the backdrop's instead.
// Safe from any thread.
class DesktopIcons {
public:
    struct Sources {
        // The process list's folder.
        QString processRoot = QStringLiteral("/proc");
        // xfdesktop's icon style (xfconf "xfce4-desktop" /desktop-icons/style: 0 is none);
        // nothing when unset (its default shows icons) or where there is no such setting.
        std::function<std::optional<int>()> xfdesktopIconStyle;
    };

    explicit DesktopIcons(Sources sources);

    // The program drawing the desktop's icons now, else empty.
    QString drawer() const;

    // xfdesktop's icon style as xfconfd on `bus` holds it; nothing when unset or unreachable.
    static std::optional<int> xfdesktopIconStyle(const QDBusConnection& bus);

private:
    Sources sources_;
};

} // namespace plindo::desktop
