#pragma once

#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// The two entry points through which the switcher hands a video lock screen to the system wallpaper
// agent. `LiveWallpaperManager` and Plasma's locker implement them; tests fake them.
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

} // namespace plindo
