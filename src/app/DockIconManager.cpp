/*
 * Keeps the Dock-icon setting in the user defaults and turns it into an activation policy plus the
 * taskbar entry's visibility.
 */
#include "app/DockIconManager.h"

#include "platform/ActivationPolicy.h"
#include "platform/UserDefaults.h"

namespace plindo {

DockIconManager::DockIconManager(UserDefaults& defaults, ActivationPolicy& policy,
                                 std::function<void(bool visible)> taskbarEntry)
    : defaults_(defaults), policy_(policy), taskbarEntry_(std::move(taskbarEntry)) {}

bool DockIconManager::isHidden() const {
    return defaults_.boolean(hideDockIconKey).value_or(false);
}

void DockIconManager::setHidden(bool hidden) {
    defaults_.setBool(hideDockIconKey, hidden);
    // Reads the stored value back, so what is applied is what the defaults hold.
    applyHidden(isHidden());
}

void DockIconManager::apply() {
    applyHidden(isHidden());
}

void DockIconManager::applyHidden(bool hidden) {
    policy_.set(hidden ? ActivationPolicy::Policy::accessory : ActivationPolicy::Policy::regular);
    // The entry is visible exactly when the icon is not hidden.
    if (taskbarEntry_)
        taskbarEntry_(!hidden);
}

} // namespace plindo
