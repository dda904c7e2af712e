#pragma once

#include "platform/desktop/SessionDesktopPictures.h"
#include "platform/plasma/ConfigFileWatcher.h"
#include "platform/wlroots/SwaylockConfig.h"

#include <QMutex>

namespace plindo::wlroots {

// The system wallpaper on sway and other wlroots compositors: swaylock's picture, which is what
// the lock screen shows, one for every display. The desktop is Plindo's own canvas (with sway's
// background below it), so the keeping of the pair maps as on KDE Plasma:
// - a picture someone else writes into swaylock's config is the lock side's own change: reads
//   keep giving what Plindo set, so the sweep does not make it the desktop choice, and
//   `outsideLockChoice` hands it to the lock side's adoption instead;
// - a config with no `image=` line (removed, or never written) reads as no wallpaper, which the
//   sweep repairs with the lock picture.
// Signals `changed` on the main thread when the config file may have changed. Reads and sets are
// safe from any thread.
class SwaylockDesktopPictures : public desktop::SessionDesktopPictures {
    Q_OBJECT
public:
    explicit SwaylockDesktopPictures(SwaylockConfig config, QObject* parent = nullptr);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override { return {}; }

    // A picture someone else put in swaylock's config since Plindo's last set.
    std::optional<QUrl> outsideLockChoice() const;

private:
    std::optional<QUrl> current() const;

    const SwaylockConfig config_;
    desktop::ConfigFileWatcher watcher_;
    mutable QMutex mutex_;
    std::optional<QUrl> written_; // guarded by mutex_
};

} // namespace plindo::wlroots
