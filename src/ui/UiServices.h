#pragma once

#include <QString>
#include <optional>

namespace plindo {

struct Platform;
class FontRegistrar;
class ImageLoading;
class ShellServices;
class SystemWallpaperCatalog;
class WallpaperDownloadCenter;
class WallpaperSwitcher;

// What the composition root hands the windows. Nothing here is owned; the root keeps every object
// alive for as long as the windows exist.
struct UiServices {
    Platform* platform = nullptr;
    WallpaperSwitcher* switcher = nullptr;
    ImageLoading* images = nullptr;
    SystemWallpaperCatalog* catalog = nullptr;
    ShellServices* shell = nullptr;
    // May be null: the browser then uses only entries already on disk.
    WallpaperDownloadCenter* downloads = nullptr;
    FontRegistrar* fonts = nullptr; // may be null: the system faces are used
    // The bundle's short version string; none when it is missing.
    std::optional<QString> shortVersion;
};

} // namespace plindo
