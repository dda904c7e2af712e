#pragma once

#include "platform/Host.h"
#include "platform/desktop/DesktopSession.h"

#include <functional>
#include <memory>

namespace plindo {
class NotificationCenter;
}
namespace plindo::qt {
class QtApplicationEvents;
class PlistUserDefaults;
class QtScheduler;
class QtScreens;
class QtToolRunner;
class SystemClock;
} // namespace plindo::qt
namespace plindo::x11 {
class X11CurrentWorkspace;
class X11SystemTrayWatch;
class X11TaskbarEntries;
} // namespace plindo::x11

namespace plindo::desktop {

class AutostartLoginItemService;
class BackdropCanvasWindowFactory;
class DesktopIcons;
class GreeterBackground;
class GreeterDesktopPictures;
class LockAdoption;
class DesktopActivationPolicy;
class DesktopDisplayVisibility;
class DesktopPaths;
class DesktopSessionNotice;
class DesktopSystemInfo;
class DesktopWorkspace;
class LogindSession;
class MonitorNames;
class ScreenLockers;
class SessionDesktopPictures;
class UPowerBattery;

// The user's real X11 session: the desktop's own wallpaper store (GSettings for GNOME, Cinnamon
// and MATE, xfconf for XFCE, the root window's picture for any other EWMH window manager), logind,
// UPower, XDG places. Never the stand-in: when the session cannot be served (Wayland, no X11
// display, an unknown `--desktop`) the status line and every apply say why.
//
// A desktop that draws its own desktop (KDE Plasma) derives from it: the session services stay,
// the wallpaper store and the canvas are its own (`finish`).
class DesktopHost : public Host {
public:
    // Takes every session: it is the last in the chooser's list and says why when it can't serve.
    static bool accepts(const HostSession& session);
    static std::unique_ptr<Host> make(const HostSession& session, HostNeeds needs);
    ~DesktopHost() override;

    void start() override;

protected:
    // `lockCommand` gives the lock command the session runs, for the lockers' look (XFCE's own
    // setting when none is given).
    DesktopHost(const HostSession& session, HostNeeds needs,
                std::function<QString()> lockCommand = {});
    // For a host that knows its desktop better than the X11 desktops' guess (a Wayland session
    // the derived host serves).
    DesktopHost(const HostSession& session, DesktopSession desktop, HostNeeds needs,
                std::function<QString()> lockCommand = {});

    // Completes the platform with the session's wallpaper store and the canvas's window factory,
    // which the caller owns and keeps as long as this host.
    void finish(SessionDesktopPictures& pictures, CanvasWindowFactory& canvas);

    const DesktopSession& session() const { return session_; }
    const HostNeeds& needs() const { return needs_; }
    const DesktopPaths& paths() const { return *paths_; }
    // The session's screens, for a derived host's Qt canvas windows.
    const qt::QtScreens* qtScreens() const;
    DesktopSessionNotice& sessionNotice() { return *notice_; }
    const ScreenLockers& lockers() const { return *lockers_; }
    const qt::QtScreens& screens() const { return *screens_; }

private:
    // The X11 desktops' own wallpaper stores and canvas.
    void buildStore();
    // Where the session locks to the LightDM greeter and AccountsService keeps its picture: the
    // greeter's picture is the lock side and the desktop's backdrop the desktop side.
    bool buildGreeterStore(SessionDesktopPictures& backdrop, CanvasWindowFactory& windows);

    const DesktopSession session_;
    const HostNeeds needs_;
    std::unique_ptr<qt::SystemClock> clock_;
    std::unique_ptr<qt::QtScheduler> scheduler_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<x11::X11TaskbarEntries> taskbar_;
    std::unique_ptr<x11::X11SystemTrayWatch> systemTray_;
    std::unique_ptr<DesktopPaths> paths_;
    std::unique_ptr<qt::QtScreens> screens_;
    std::unique_ptr<qt::QtToolRunner> tools_;
    std::unique_ptr<LogindSession> logind_;
    std::unique_ptr<DesktopWorkspace> workspace_;
    std::unique_ptr<UPowerBattery> battery_;
    std::unique_ptr<DesktopDisplayVisibility> visibility_;
    std::unique_ptr<qt::PlistUserDefaults> defaults_;
    std::unique_ptr<AutostartLoginItemService> loginItems_;
    std::unique_ptr<DesktopActivationPolicy> activationPolicy_;
    std::unique_ptr<qt::QtApplicationEvents> applicationEvents_;
    std::unique_ptr<ScreenLockers> lockers_;
    std::unique_ptr<DesktopSystemInfo> systemInfo_;
    std::unique_ptr<DesktopSessionNotice> notice_;
    SessionDesktopPictures* pictures_ = nullptr;
    // The X11 desktops' own parts (XFCE's monitor names and workspace); empty in a derived host.
    std::unique_ptr<MonitorNames> monitorNames_;
    std::unique_ptr<x11::X11CurrentWorkspace> currentWorkspace_;
    std::unique_ptr<SessionDesktopPictures> ownPictures_;
    std::unique_ptr<CanvasWindowFactory> ownCanvas_;
    // Under the LightDM greeter; empty elsewhere.
    std::unique_ptr<GreeterBackground> greeter_;
    std::unique_ptr<DesktopIcons> icons_;
    std::unique_ptr<BackdropCanvasWindowFactory> backdropCanvas_;
    std::unique_ptr<GreeterDesktopPictures> greeterPictures_;
    std::unique_ptr<LockAdoption> lockAdoption_;
};

} // namespace plindo::desktop
