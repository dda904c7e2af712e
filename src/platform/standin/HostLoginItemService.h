#pragma once

#include "platform/LoginItemService.h"
#include "platform/Paths.h"

#include <QString>

namespace plindo::host {

class HostState;

// The app as a login item: an XDG autostart entry "<home>/.config/autostart/plindo.desktop" (home
// of the host user) whose Exec line starts this executable with "--launched-at-login" on the same
// host root. The status is mirrored in the state's "loginItem" ("notRegistered", "enabled",
// "requiresApproval", "notFound"), which tests may also set to stand in for the user's approval.
//
// An executable counts as installed unless it lies inside a CMake build tree, i.e. some folder
// above it holds a "CMakeCache.txt"; registering from a build tree is refused like registering a
// copy outside the Applications folder.
class HostLoginItemService : public LoginItemService {
public:
    HostLoginItemService(HostState& state, const Paths& paths, QString executablePath);

    Status status() const override;
    Result<void> registerApp() override;
    Result<void> unregisterApp() override;
    bool isInstalledLocation() const override;

    QString entryPath() const;
    static QString name(Status status);

private:
    Result<void> record(Status status);

    HostState& state_;
    const Paths& paths_;
    QString executable_;
};

} // namespace plindo::host
