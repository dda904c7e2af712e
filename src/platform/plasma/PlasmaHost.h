#pragma once

#include "platform/desktop/DesktopHost.h"

class QDBusServiceWatcher;

namespace plindo {
class PlasmaLiveLockScreen;
}

namespace plindo::desktop {

class KScreenLockerConfig;
class PlasmaCanvasWindowFactory;
class PlasmaDesktopPictures;
class PlasmaDesktops;
class LockAdoption;
class PlasmaShell;

// KDE Plasma: the locker's wallpaper is the system wallpaper, Plasma's desktop containments are
// the canvas, and a movie on either side plays in Plindo's wallpaper plugin, so the live lock
// screen exists here too. A wallpaper someone sets on the locker is adopted as the lock choice.
// The session's other services are the X11 desktops' ones.
class PlasmaHost : public DesktopHost {
public:
    // A session the desktops' names (or `--desktop plasma`/`kde`) call KDE, on X11.
    static bool accepts(const HostSession& session);
    static std::unique_ptr<Host> make(const HostSession& session, HostNeeds needs);
    ~PlasmaHost() override;

    void start() override;

private:
    PlasmaHost(const HostSession& session, HostNeeds needs);

    // Makes sure Plasma loads this build's movie wallpaper.
    static Result<void> ensurePlugin();

    std::unique_ptr<PlasmaShell> shell_;
    std::unique_ptr<KScreenLockerConfig> locker_;
    std::unique_ptr<PlasmaDesktops> desktops_;
    std::unique_ptr<PlasmaCanvasWindowFactory> canvas_;
    std::unique_ptr<PlasmaDesktopPictures> pictures_;
    std::unique_ptr<PlasmaLiveLockScreen> live_;
    std::unique_ptr<LockAdoption> adoption_;
    std::unique_ptr<QDBusServiceWatcher> shellWatcher_;
};

} // namespace plindo::desktop
