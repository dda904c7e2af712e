#pragma once

#include "ui/ShellServices.h"

namespace plindo {

class DockIconManager;
class LoginItemManager;
class MenuBarManager;

// The shell as the main window uses it, forwarded to the managers the composition root owns.
class AppShellServices : public ShellServices {
public:
    AppShellServices(LoginItemManager& loginItems, DockIconManager& dockIcon,
                     MenuBarManager& menuBar)
        : loginItems_(loginItems), dockIcon_(dockIcon), menuBar_(menuBar) {}

    bool isLoginItemEnabled() const override;
    Result<void> enableLoginItem() override;
    Result<void> disableLoginItem() override;
    bool isDockIconHidden() const override;
    void setDockIconHidden(bool hidden) override;
    void attachToMainWindowIfNeeded() override;
    void showMainWindow() override;
    void reassertMainWindowIfVisible() override;

private:
    LoginItemManager& loginItems_;
    DockIconManager& dockIcon_;
    MenuBarManager& menuBar_;
};

} // namespace plindo
