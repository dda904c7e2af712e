#pragma once

#include "platform/desktop/DesktopHost.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QUrl>

namespace plindo::desktop {
class LockAdoption;
}
namespace plindo::wayland {
class LayerShellCanvasWindowFactory;
}

namespace plindo::wlroots {

class SwayBackground;
class SwayDisplayVisibility;
class SwayIpc;
class SwaySystemInfo;
class SwaylockDesktopPictures;

// sway on Wayland: swaylock's picture is the system wallpaper, Plindo's layer-shell surfaces are
// the canvas, and sway's own background follows the desktop choice below them. Covering windows
// come from sway's tree; a picture someone writes into swaylock's config is adopted as the lock
// choice. The session's other services are the X11 desktops' ones.
class WlrootsHost : public desktop::DesktopHost {
public:
    // A Wayland session the desktops' names (or `--desktop sway`) call sway, with Qt on Wayland.
    static bool accepts(const HostSession& session);
    static std::unique_ptr<Host> make(const HostSession& session, HostNeeds needs);
    ~WlrootsHost() override;

    void start() override;

private:
    WlrootsHost(const HostSession& session, HostNeeds needs);

    void showBackground(const QImage& image);
    QCoro::Task<void> showBackground(QUrl movie);

    std::unique_ptr<SwayIpc> ipc_;
    std::unique_ptr<SwayBackground> background_;
    std::unique_ptr<wayland::LayerShellCanvasWindowFactory> canvas_;
    std::unique_ptr<SwaylockDesktopPictures> pictures_;
    std::unique_ptr<SwayDisplayVisibility> visibility_;
    std::unique_ptr<SwaySystemInfo> systemInfo_;
    std::unique_ptr<desktop::LockAdoption> adoption_;
};

} // namespace plindo::wlroots
