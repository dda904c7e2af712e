#pragma once

#include <QString>

namespace plindo {

// Why the switcher refused to apply a pair. The description is the text a window shows.
enum class WallpaperSwitcherError { paused, missingLockImage, missingDesktopImage };

QString errorDomain(WallpaperSwitcherError error);
QString errorDescription(WallpaperSwitcherError error);

} // namespace plindo
