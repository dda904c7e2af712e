#pragma once

#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// The two entry points through which the switcher hands a video lock screen to the system wallpaper
// agent. `LiveWallpaperManager` implements them; tests fake them.
class LiveLockScreen {
public:
    virtual ~LiveLockScreen() = default;

    // Registers and activates the video; the result is the URL of the copy the system will play.
    // Runs its work on the background pool.
    virtual QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                        std::optional<QString> name) = 0;
    // Activates again a lock-screen video saved earlier; the result is the URL to keep using, or
    // nothing when there is nothing to re-activate.
    virtual QCoro::Task<Result<std::optional<QUrl>>> reactivateAerial(QUrl url) = 0;
};

// What the live lock screen may ask of the switcher after a background re-encode. The switcher
// implements it; it lives here so that the live module does not depend on the core.
class SwitcherAccess {
public:
    virtual ~SwitcherAccess() = default;
    virtual bool isPaused() const = 0;
    // The saved lock-screen choice when it is a video, else nothing.
    virtual std::optional<QUrl> savedLoginVideoURL() const = 0;
    virtual void scheduleCatchUpSweeps() = 0;
};

} // namespace plindo
