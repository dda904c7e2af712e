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
//   and `outsideLockChoice` gives it to the lock side's adoption;
// - the desktop copying its backdrop to the greeter (xfdesktop does) is answered at once with the
//   lock picture again.
// Signals `changed` on the main thread when either store changes. Reads and sets are safe from
// any thread.
class GreeterDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    GreeterDesktopPictures(GreeterBackground& greeter, SessionDesktopPictures& backdrop,
                           const BackdropCanvasWindowFactory& desktop, const Screens& screens,
                           QObject* parent = nullptr);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override;

    // A picture someone other than Plindo set for the greeter since Plindo's last set.
    std::optional<QUrl> outsideLockChoice() const;

private:
    // Whether `file` is what a display's backdrop shows: xfdesktop hands every backdrop it is
    // given to the greeter too, which is no choice of the person's for the lock screen.
    bool isBackdropEcho(const QUrl& file) const;
    // Puts the lock picture back over such an echo.
    void answerEcho();

    GreeterBackground& greeter_;
    SessionDesktopPictures& backdrop_;
    const BackdropCanvasWindowFactory& desktop_;
    const Screens& screens_;
};

} // namespace plindo::desktop
