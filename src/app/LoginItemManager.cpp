/*
 * Wraps the login-item service. Enabling turns any registration failure into a refusal text that
 * carries the service's own description; disabling passes the service's result through.
 */
#include "app/LoginItemManager.h"

#include "platform/LoginItemService.h"

namespace plindo {

bool LoginItemManager::isEnabled() const {
    // Any status other than enabled reads as off.
    return service_.status() == LoginItemService::Status::enabled;
}

QString LoginItemManager::refusalText(const QString& platformDescription) {
    return QStringLiteral("Auto-start requires Plindo to live in the Applications folder. ") +
           QStringLiteral("Move Plindo.app into /Applications and try again. (") +
           platformDescription + QStringLiteral(")");
}

Result<void> LoginItemManager::enable() {
    const Result<void> result = service_.registerApp();
    if (!result)
        return Error(errorDomain, 0, refusalText(result.error().localizedDescription()));
    return {};
}

Result<void> LoginItemManager::disable() {
    return service_.unregisterApp();
}

} // namespace plindo
