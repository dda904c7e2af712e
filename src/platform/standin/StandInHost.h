#pragma once

#include "platform/Host.h"

#include <memory>

namespace plindo {
class NotificationCenter;
}
namespace plindo::qt {
class PlistUserDefaults;
class QtCanvasWindowFactory;
class QtScheduler;
class QtToolRunner;
class SystemClock;
} // namespace plindo::qt
namespace plindo::x11 {
class X11SystemTrayWatch;
class X11TaskbarEntries;
} // namespace plindo::x11

namespace plindo::host {

class HostActivationPolicy;
class HostDesktopPictures;
class HostDisplayVisibility;
class HostLoginItemService;
class HostPaths;
class HostRoot;
class HostState;
class HostSystemInfo;
class HostWorkspace;
class StandInApplicationEvents;
class StandInScreens;

// The stand-in for macOS under PLINDO_HOST_ROOT (tests, `make run`): the system's folders, state
// and tools live in the host root, the displays and windows are Qt's, and the system's wallpaper
// agent is the stand-in's.
class StandInHost : public Host {
public:
    // Whenever PLINDO_HOST_ROOT names a root.
    static bool accepts(const HostSession& session);
    static std::unique_ptr<Host> make(const HostSession& session, HostNeeds needs);
    ~StandInHost() override;

private:
    explicit StandInHost(const HostSession& session);

    std::unique_ptr<qt::SystemClock> clock_;
    std::unique_ptr<qt::QtScheduler> scheduler_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<x11::X11TaskbarEntries> taskbar_;
    std::unique_ptr<x11::X11SystemTrayWatch> systemTray_;
    std::unique_ptr<HostRoot> root_;
    std::unique_ptr<HostState> state_;
    std::unique_ptr<HostSystemInfo> systemInfo_;
    std::unique_ptr<HostPaths> paths_;
    std::unique_ptr<StandInScreens> screens_;
    std::unique_ptr<HostDesktopPictures> desktopPictures_;
    std::unique_ptr<HostWorkspace> workspace_;
    std::unique_ptr<qt::QtToolRunner> tools_;
    std::unique_ptr<qt::PlistUserDefaults> defaults_;
    std::unique_ptr<HostLoginItemService> loginItems_;
    std::unique_ptr<HostActivationPolicy> activationPolicy_;
    std::unique_ptr<StandInApplicationEvents> applicationEvents_;
    std::unique_ptr<qt::QtCanvasWindowFactory> canvas_;
    std::unique_ptr<HostDisplayVisibility> visibility_;
};

} // namespace plindo::host
