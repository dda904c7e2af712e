/*
 * Gives each WallpaperSwitcherError one shared domain string and the message a window shows for
 * it.
 */
#include "core/WallpaperSwitcherError.h"

namespace plindo {

QString errorDomain(WallpaperSwitcherError) {
    return QStringLiteral("WallpaperSwitcherError");
}

QString errorDescription(WallpaperSwitcherError error) {
    switch (error) {
    case WallpaperSwitcherError::paused:
        return QStringLiteral("Plindo is paused. Turn off Pause Switching, then try again.");
    case WallpaperSwitcherError::missingLockImage:
        return QStringLiteral("Choose a lock-screen image first, then try again.");
    case WallpaperSwitcherError::missingDesktopImage:
        return QStringLiteral("Choose a desktop wallpaper first, then try again.");
    }
    // Only a value outside the three named cases reaches this line, and it yields an empty
    // message.
    return {};
}

} // namespace plindo
