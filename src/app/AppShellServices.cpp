/*
 * Forwards each shell request from the main window to one of three managers held by reference:
 * login-item queries and changes go to the login item manager, dock icon visibility to the dock
 * icon manager, and main-window actions to the menu bar manager. It keeps no state of its own, and
 * results and errors pass back unchanged.
 */
#include "app/AppShellServices.h"

#include "app/DockIconManager.h"
#include "app/LoginItemManager.h"
#include "app/MenuBarManager.h"

namespace plindo {

bool AppShellServices::isLoginItemEnabled() const {
    return loginItems_.isEnabled();
}
Result<void> AppShellServices::enableLoginItem() {
    return loginItems_.enable();
}
Result<void> AppShellServices::disableLoginItem() {
    return loginItems_.disable();
}
bool AppShellServices::isDockIconHidden() const {
    return dockIcon_.isHidden();
}
void AppShellServices::setDockIconHidden(bool hidden) {
    dockIcon_.setHidden(hidden);
}
void AppShellServices::attachToMainWindowIfNeeded() {
    menuBar_.attachToMainWindowIfNeeded();
}
void AppShellServices::showMainWindow() {
    menuBar_.showMainWindow();
}
void AppShellServices::reassertMainWindowIfVisible() {
    menuBar_.reassertMainWindowIfVisible();
}

} // namespace plindo
