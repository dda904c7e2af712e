#pragma once

#include "platform/desktop/SessionDesktopPictures.h"
#include "platform/plasma/ConfigFileWatcher.h"
#include "platform/plasma/KScreenLockerConfig.h"
#include "platform/plasma/PlasmaDesktops.h"

#include <QDBusConnection>

namespace plindo::desktop {

// The system wallpaper on KDE Plasma: the screen locker's own wallpaper, which is what the lock
// screen shows. The locker keeps one wallpaper for every display, so a set for any display sets it
// for all of them and a read for any display reads that one wallpaper; setting every display in
// turn writes it once.
//
// How the keeping of the pair maps here. Plasma draws its own desktop (the desktop containments,
// see PlasmaCanvasWindowFactory), so a change the person makes in Plasma's settings is taken on the
// side they changed:
// - A desktop containment showing a picture or movie Plindo did not put there is reported as this
//   display's system wallpaper. The switcher's sweep then treats it as the outside picture it is:
//   after the settle period and its confirmation it becomes the desktop choice, the canvas sets it
//   on every containment and the lock picture is set here again (which changes nothing).
// - A locker wallpaper Plindo did not put there is the lock side's own change: it is not reported
//   (reads give what Plindo set), so the sweep does not make it the desktop choice;
//   `outsideLockChoice` gives it to the lock side's adoption (LockAdoption) instead.
// - A locker showing no file (a colour, an empty entry) reads as no wallpaper, which the sweep
//   repairs with the lock picture.
//
// Signals `changed` on the main thread when the locker's file or KConfig's change signal for it, or
// the containments' file, says something changed. Reads and sets are safe from any thread.
class PlasmaDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    PlasmaDesktopPictures(KScreenLockerConfig& locker, PlasmaDesktops& desktops,
                          QDBusConnection bus, QObject* parent = nullptr);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    // Refused while plasmashell is away: the desktop side could not follow, and a lock side set
    // alone would leave half a pair.
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    // plasmashell away, or a KDE config tool missing.
    QString problem() const override;

    // A picture or movie someone else put on the locker since Plindo's last set.
    std::optional<QUrl> outsideLockChoice() const { return locker_.outsideChoice(); }

private slots:
    void onConfigChanged();

private:
    KScreenLockerConfig& locker_;
    PlasmaDesktops& desktops_;
    ConfigFileWatcher lockerFile_;
    ConfigFileWatcher desktopsFile_;
};

} // namespace plindo::desktop
