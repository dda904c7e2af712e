#pragma once

#include "platform/desktop/DesktopHost.h"

namespace plindo::desktop {
class GSettingsDesktopPictures;
}

namespace plindo::gnome {

class GnomeShellService;
class ShellExtension;

// GNOME Shell, on X11 or Wayland: the system wallpaper in GSettings as on the other X11 desktops,
// and Plindo's Shell extension, which puts the status item's menu in the top bar. On Wayland, where
// no app may draw below the windows, the desktop canvas is the renderer the extension starts
// (GnomeCanvasWindowFactory), and until the extension is on the status line says what is missing.
// The session's other services are the X11 desktops' ones.
class GnomeHost : public desktop::DesktopHost {
public:
    // A session the desktops' names (or `--desktop gnome`) call GNOME, on X11 or Wayland.
    static bool accepts(const HostSession& session);
    static std::unique_ptr<Host> make(const HostSession& session, HostNeeds needs);
    ~GnomeHost() override;

    void start() override;

private:
    GnomeHost(const HostSession& session, bool wayland, HostNeeds needs);

    // The pictures' problem, else (on Wayland) what the extension lacks.
    void refreshNotice();

    const bool wayland_;
    std::unique_ptr<GnomeShellService> service_;
    std::unique_ptr<ShellExtension> extension_;
    std::unique_ptr<desktop::GSettingsDesktopPictures> pictures_;
    std::unique_ptr<CanvasWindowFactory> canvas_;
};

} // namespace plindo::gnome
