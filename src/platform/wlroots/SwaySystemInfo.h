#pragma once

#include "platform/desktop/DesktopSystemInfo.h"

namespace plindo::wlroots {

// The session's facts under sway: as on the other Linux desktops, with the applied message naming
// the lock that shows the picture, swaylock, unless a locker that shows a screen of its own runs.
class SwaySystemInfo : public desktop::DesktopSystemInfo {
public:
    explicit SwaySystemInfo(std::function<QString()> lockerWithoutWallpaper)
        : DesktopSystemInfo(std::nullopt, lockerWithoutWallpaper),
          lockerWithoutWallpaper_(std::move(lockerWithoutWallpaper)) {}

    QString appliedMessage() const override {
        if (lockerWithoutWallpaper_ && !lockerWithoutWallpaper_().isEmpty())
            return DesktopSystemInfo::appliedMessage();
        return QStringLiteral(
            "Done. Lock your screen (swaylock) to see your lock screen wallpaper.");
    }

private:
    std::function<QString()> lockerWithoutWallpaper_;
};

} // namespace plindo::wlroots
