#pragma once

#include "platform/Result.h"

namespace plindo {

class LoginItemService;

// Registers the application itself as a login item. No state of its own: the truth is the
// platform's registration status. Main thread only.
class LoginItemManager {
public:
    explicit LoginItemManager(LoginItemService& service) : service_(service) {}

    static inline const QString errorDomain = QStringLiteral("LoginItemError");

    // True only when the registration is enabled (waiting for approval counts as off).
    bool isEnabled() const;
    // Fails with a LoginItemError whose text says where the application must live, followed by the
    // platform's own reason in parentheses.
    Result<void> enable();
    // A refusal is passed on unchanged.
    Result<void> disable();

    static QString refusalText(const QString& platformDescription);

private:
    LoginItemService& service_;
};

} // namespace plindo
