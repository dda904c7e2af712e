#pragma once

#include "core/DesktopSource.h"
#include "core/LoginSource.h"
#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <optional>

namespace plindo {

// The pair's controller as a caller outside the windows sees it (the command line): what is
// saved, whether switching is paused, and an apply. `WallpaperSwitcher` is the one implementation;
// tests substitute a fake. Main thread only.
class PairControl {
public:
    virtual ~PairControl() = default;

    virtual std::optional<QUrl> savedDesktopURL() const = 0;
    virtual std::optional<QUrl> savedLoginURL() const = 0;
    virtual bool isPaused() const = 0;
    // Applies and saves the pair; on success, the system's own word on what was set.
    virtual QCoro::Task<Result<QString>> applyAndArm(std::optional<DesktopSource> desktop,
                                                     std::optional<LoginSource> login,
                                                     bool legacyInstall) = 0;
};

} // namespace plindo
