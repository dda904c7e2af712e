#pragma once

#include "platform/DesktopPictures.h"
#include "platform/standin/HostState.h"

namespace plindo::host {

// Each display's system wallpaper, kept in the host state under "displays" by display number, where
// `plindo-host wallpaper` also sets it as a user would. A display the state does not know shows
// the host's default picture, or nothing when there is none. Safe from any thread: every call reads
// or updates the state file under its lock.
class HostDesktopPictures : public DesktopPictures {
public:
    explicit HostDesktopPictures(HostState& state);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    // Fails for a display without a number, a URL that is not a local file, or a missing file.
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;

    // The URL text display `number` shows in `state` (empty for none).
    static QString systemWallpaperOf(const QJsonObject& state, quint32 number);

private:
    HostState& state_;
};

} // namespace plindo::host
