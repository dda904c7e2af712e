#pragma once

#include "platform/SystemInfo.h"

namespace plindo::desktop {

// The user and languages of a Linux session. The operating-system version is the one whose
// behaviour the desktops match: the lock screen shows the system wallpaper itself, with no separate
// login-window picture to install.
class DesktopSystemInfo : public SystemInfo {
public:
    DesktopSystemInfo();

    OperatingSystemVersion operatingSystemVersion() const override { return {26, 0, 0}; }
    QString userName() const override { return user_; }
    QStringList preferredLanguages() const override { return languages_; }

private:
    QString user_;
    QStringList languages_;
};

} // namespace plindo::desktop
