#pragma once

#include "platform/Result.h"

namespace plindo {

// The main application as a login item (SMAppService.mainApp on macOS).
class LoginItemService {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemService() = default;
    virtual Status status() const = 0;
    virtual Result<void> registerApp() = 0;
    virtual Result<void> unregisterApp() = 0;
    // Whether the running program is an installed application that can be registered at all.
    virtual bool isInstalledLocation() const = 0;
};

} // namespace plindo
