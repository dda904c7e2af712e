#pragma once

#include "platform/Result.h"
#include "platform/Screens.h"

#include <QUrl>
#include <optional>

namespace plindo {

// What the per-display setter is asked to do with the picture. Empty means the platform default.
struct DesktopImageOptions {
    std::optional<unsigned> imageScaling; // 3: scale proportionally up or down
    std::optional<bool> allowClipping;

    static DesktopImageOptions none() { return {}; }
    static DesktopImageOptions fitting() { return {3u, true}; }
    bool operator==(const DesktopImageOptions&) const = default;
};

// The system wallpaper of each display, which the platform also shows on the lock screen.
// Safe to call from any thread. Abstract so it can be faked in tests.
class DesktopPictures {
public:
    virtual ~DesktopPictures() = default;

    // The file URL the display shows now, or nothing.
    virtual std::optional<QUrl> desktopImageUrl(const Display& display) const = 0;

    // Sets the display's picture; fails for that one display with the platform's error.
    virtual Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                            const DesktopImageOptions& options) = 0;
};

} // namespace plindo
