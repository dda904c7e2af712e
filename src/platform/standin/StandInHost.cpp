#include "platform/standin/StandInHost.h"

#include "platform/NotificationCenter.h"
#include "platform/qt/PlistUserDefaults.h"
#include "platform/qt/QtCanvasWindowFactory.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtToolRunner.h"
#include "platform/qt/SystemClock.h"
#include "platform/standin/HostActivationPolicy.h"
#include "platform/standin/HostDesktopPictures.h"
#include "platform/standin/HostDisplayVisibility.h"
#include "platform/standin/HostLoginItemService.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"
#include "platform/standin/HostWorkspace.h"
#include "platform/standin/StandInApplicationEvents.h"
#include "platform/standin/StandInScreens.h"
#include "platform/x11/X11SystemTrayWatch.h"
#include "platform/x11/X11TaskbarEntries.h"

#include <QCoreApplication>

namespace plindo::host {

// Any non-empty root selects this host; the session is not looked at.
bool StandInHost::accepts(const HostSession&) {
    return !HostRoot::fromEnvironment().isEmpty();
}

// `HostNeeds` is ignored; plain `new` is used because the constructor is private.
std::unique_ptr<Host> StandInHost::make(const HostSession& session, HostNeeds) {
    return std::unique_ptr<Host>(new StandInHost(session));
}

// `paths_` needs the user name from `systemInfo_`, and the tool runner and the defaults' domain
// file need `paths_`, so this order must hold.
StandInHost::StandInHost(const HostSession& session)
    : clock_(std::make_unique<qt::SystemClock>()), scheduler_(std::make_unique<qt::QtScheduler>()),
      notifications_(std::make_unique<NotificationCenter>()),
      taskbar_(std::make_unique<x11::X11TaskbarEntries>()),
      systemTray_(std::make_unique<x11::X11SystemTrayWatch>()),
      root_(std::make_unique<HostRoot>(HostRoot::fromEnvironment())),
      state_(std::make_unique<HostState>(*root_)),
      systemInfo_(std::make_unique<HostSystemInfo>(*state_)),
      paths_(std::make_unique<HostPaths>(*root_, systemInfo_->userName())),
      screens_(std::make_unique<StandInScreens>(*state_)),
      desktopPictures_(std::make_unique<HostDesktopPictures>(*state_)),
      workspace_(std::make_unique<HostWorkspace>(*state_)),
      tools_(std::make_unique<qt::QtToolRunner>(*paths_)),
      defaults_(
          std::make_unique<qt::PlistUserDefaults>(qt::PlistUserDefaults::domainFile(*paths_))),
      loginItems_(std::make_unique<HostLoginItemService>(*state_, *paths_,
                                                         QCoreApplication::applicationFilePath())),
      activationPolicy_(std::make_unique<HostActivationPolicy>(*state_)),
      applicationEvents_(std::make_unique<StandInApplicationEvents>(*state_, session.arguments)),
      canvas_(std::make_unique<qt::QtCanvasWindowFactory>(screens_.get())),
      visibility_(std::make_unique<HostDisplayVisibility>(*state_, *screens_)) {
    // The table only borrows. Because members are destroyed in reverse order, the application
    // events go before the state in which they clear "appPid".
    platform.screens = screens_.get();
    platform.desktopPictures = desktopPictures_.get();
    platform.workspace = workspace_.get();
    platform.systemInfo = systemInfo_.get();
    platform.paths = paths_.get();
    platform.tools = tools_.get();
    platform.defaults = defaults_.get();
    platform.loginItems = loginItems_.get();
    platform.activationPolicy = activationPolicy_.get();
    platform.applicationEvents = applicationEvents_.get();
    platform.clock = clock_.get();
    platform.scheduler = scheduler_.get();
    platform.notifications = notifications_.get();
    platform.taskbar = taskbar_.get();
    platform.systemTray = systemTray_.get();
    platform.visibility = visibility_.get();
    canvasWindows = canvas_.get();
    wallpaperAgent = true;
    // The host may name one extra certificate authority and a loopback server standing in for the
    // catalog's (the demo's); the system's store is always trusted and verification is never
    // turned off.
    downloadStateDirectory = root_->stateDirectory();
}

// Defaulted here, where every owned type is complete; reverse destruction removes `visibility_`
// and `canvas_` before the `screens_` they hold.
StandInHost::~StandInHost() = default;

} // namespace plindo::host
