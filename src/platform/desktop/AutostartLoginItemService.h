#pragma once

#include "platform/LoginItemService.h"

namespace plindo::desktop {

// The app as a login item of a Linux session: the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/plindo.desktop", starting this executable with
// "--launched-at-login". Enabled while the entry exists and is not switched off. A copy inside a
// CMake build tree is not an installed application and cannot be registered.
class AutostartLoginItemService : public LoginItemService {
public:
    AutostartLoginItemService(QString configHome, QString executablePath);

    Status status() const override;
    Result<void> registerApp() override;
    Result<void> unregisterApp() override;
    bool isInstalledLocation() const override;

    QString entryPath() const;

private:
    QString configHome_;
    QString executable_;
};

} // namespace plindo::desktop
