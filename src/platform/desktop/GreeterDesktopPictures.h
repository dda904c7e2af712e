#pragma once

#include "platform/desktop/BackdropCanvasWindowFactory.h"
#include "platform/desktop/GreeterBackground.h"
#include "platform/desktop/SessionDesktopPictures.h"

namespace plindo::desktop {

// The system wallpaper of a session that locks to the LightDM greeter (light-locker): the
// greeter's picture for this user, one for every display. The desktop's own backdrop carries the
// desktop choice (BackdropCanvasWindowFactory), so the keeping of the pair maps as on KDE Plasma:
// - a backdrop someone else set is reported as that display's system wallpaper, which the sweep
//   adopts as the desktop choice;
// - a greeter picture someone else set is the lock side's own change: reads give what Plindo set,
//   and `outsideLockChoice` gives it to the lock side's adoption.
// Signals `changed` on the main thread when either store changes. Reads and sets are safe from
// any thread.
class GreeterDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    GreeterDesktopPictures(GreeterBackground& greeter, SessionDesktopPictures& backdrop,
                           const BackdropCanvasWindowFactory& desktop, QObject* parent = nullptr);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override;

    // A picture someone other than Plindo set for the greeter since Plindo's last set.
    std::optional<QUrl> outsideLockChoice() const { return greeter_.outsideChoice(); }

private:
    GreeterBackground& greeter_;
    SessionDesktopPictures& backdrop_;
    const BackdropCanvasWindowFactory& desktop_;
};

} // namespace plindo::desktop
