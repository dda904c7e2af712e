#pragma once

#include "platform/Result.h"
#include "platform/plasma/PlasmaShell.h"
#include "platform/plasma/PlasmaWallpaper.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <optional>

namespace plindo::desktop {

// Plasma's desktop containments, one per screen, which draw the wallpaper, icons and widgets in one
// window. Plindo sets the desktop choice on all of them at once and reads them back through
// plasmashell's scripting. plasmashell saves them in "plasma-org.kde.plasma.desktop-appletsrc";
// a read is made again only after that file changed, or after Plindo's own set.
//
// Safe from any thread: one mutex guards the cache and what was set.
class PlasmaDesktops {
public:
    static inline const QString file = QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc");

    // What the containments showed at one time, and what Plindo had set by then.
    struct Snapshot {
        QList<PlasmaWallpaper> each;
        std::optional<PlasmaWallpaper> shown;
    };

    PlasmaDesktops(const PlasmaShell& shell, QString configHome);

    // Sets `wallpaper` on every desktop containment; nothing when all of them show it already.
    Result<void> show(const PlasmaWallpaper& wallpaper);
    // Each containment's wallpaper now.
    Result<QList<PlasmaWallpaper>> current() const;
    // What every containment shows now, to `restore` later; read afresh.
    Result<Snapshot> snapshot() const;
    // Puts every containment in `before` back to what it showed then.
    Result<void> restore(const Snapshot& before);
    // Sets Plindo's last set again when a containment shows Plasma's default (the image plugin with
    // no picture), as one Plasma makes for a screen added since does: nobody chose that. Nothing
    // otherwise, and nothing before Plindo's first set.
    Result<void> showOnNewDesktops();
    // What Plindo last set, if anything.
    std::optional<PlasmaWallpaper> shown() const;
    // The file the first containment not showing Plindo's last set shows (someone else put it
    // there); nothing before Plindo's first set or when that containment shows no file.
    std::optional<QUrl> outsideChoice() const;

    QString path() const { return configHome_ + QLatin1Char('/') + file; }
    const PlasmaShell& shell() const { return shell_; }

private:
    Result<QList<PlasmaWallpaper>> currentLocked() const;
    // Sets `wallpaper` on every containment; `now` is what they showed before.
    Result<void> setAllLocked(const PlasmaWallpaper& wallpaper,
                              const Result<QList<PlasmaWallpaper>>& now);

    const PlasmaShell& shell_;
    QString configHome_;
    mutable QMutex mutex_;
    mutable std::optional<QList<PlasmaWallpaper>> cached_;
    mutable QDateTime cachedAt_;
    std::optional<PlasmaWallpaper> shown_;
};

} // namespace plindo::desktop
