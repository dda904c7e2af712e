#pragma once

#include <QString>

namespace plindo {

// Why a video cannot become the live lock screen. Each case has a fixed user-facing text.
enum class LiveWallpaperError { requiresTahoe, fileMissing, unplayable };

QString errorDomain(LiveWallpaperError);
QString errorDescription(LiveWallpaperError error);

} // namespace plindo
