#pragma once

#include "platform/Result.h"

namespace plindo {

// The application shell as the main window sees it: launch at login, the Dock icon and the main
// window's handling. The composition root forwards these to `LoginItemManager`, `DockIconManager`
// and `MenuBarManager`; tests record the calls. Main thread only.
class ShellServices {
public:
    virtual ~ShellServices() = default;

    virtual bool isLoginItemEnabled() const = 0;
    virtual Result<void> enableLoginItem() = 0;
    virtual Result<void> disableLoginItem() = 0;
    virtual bool isDockIconHidden() const = 0;
    virtual void setDockIconHidden(bool hidden) = 0;

    virtual void attachToMainWindowIfNeeded() = 0;
    virtual void showMainWindow() = 0;
    virtual void reassertMainWindowIfVisible() = 0;
};

} // namespace plindo
