#pragma once

#include "platform/SystemInfo.h"
#include "platform/desktop/DesktopSession.h"

#include <functional>
#include <optional>

namespace plindo::desktop {

// The user and languages of a Linux session. The operating-system version is the one whose
// behaviour the desktops match: the lock screen shows the system wallpaper itself, with no separate
// login-window picture to install. The applied message names the desktop's own lock shortcut, or
// says plainly that the session's locker will not show the picture.
class DesktopSystemInfo : public SystemInfo {
public:
    // `kind` is the session's desktop (none where it has none we know); `lockerWithoutWallpaper`
    // names a locker of the session that shows a screen of its own, or gives empty.
    DesktopSystemInfo(std::optional<DesktopKind> kind,
                      std::function<QString()> lockerWithoutWallpaper);

    OperatingSystemVersion operatingSystemVersion() const override { return {26, 0, 0}; }
    QString userName() const override { return user_; }
    QStringList preferredLanguages() const override { return languages_; }
    QString appliedMessage() const override;
    // The Mac's words of the app's texts in a Linux desktop's terms.
    QString inSystemTerms(const QString& text) const override;

    // The default key combination that locks the screen on `kind`, empty where there is none.
    static QString lockShortcut(std::optional<DesktopKind> kind);

private:
    QString user_;
    QStringList languages_;
    std::optional<DesktopKind> kind_;
    std::function<QString()> lockerWithoutWallpaper_;
};

} // namespace plindo::desktop
