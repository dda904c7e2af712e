/*
 * Maps each `LiveWallpaperError` to one error domain shared by every case and to a fixed,
 * user-facing explanation.
 */
#include "live/LiveWallpaperError.h"

namespace plindo {

QString errorDomain(LiveWallpaperError) {
    return QStringLiteral("LiveWallpaperError");
}

QString errorDescription(LiveWallpaperError error) {
    switch (error) {
    case LiveWallpaperError::requiresTahoe:
        return QStringLiteral(
            "Live lock-screen wallpapers require macOS 26 (Tahoe). On earlier "
            "macOS versions, the wallpaper catalog lives in a system (admin-only) "
            "folder.");
    case LiveWallpaperError::fileMissing:
        return QStringLiteral("The selected video could not be found on disk.");
    case LiveWallpaperError::unplayable:
        return QStringLiteral(
            "macOS can't play this video's format on this Mac, so it can't be a "
            "live lock screen. Your current wallpapers are unchanged. Try an H.264 "
            "or HEVC (.mov/.mp4) file.");
    }
    // Reached only for a value outside the named cases; it gives an empty description.
    return {};
}

} // namespace plindo
