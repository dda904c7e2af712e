#pragma once

#include "platform/DisplayVisibility.h"
#include "platform/standin/HostStateWatcher.h"
#include "platform/x11/X11CoveredDisplays.h"

#include <memory>

namespace plindo::qt {
class QtScreens;
}

namespace plindo::host {

class HostState;

// Who can see the displays on the stand-in host: covering windows from the real X server (when Qt
// runs on X11), the lock and the battery from the host state ("locked", "onBattery", set by
// `plindo-host lock|battery on|off`). The stand-in host never sleeps. Main thread only.
class HostDisplayVisibility : public DisplayVisibility {
    Q_OBJECT
public:
    HostDisplayVisibility(const HostState& state, const qt::QtScreens& screens,
                          QObject* parent = nullptr);
    ~HostDisplayVisibility() override;

    QSet<quint32> coveredDisplays() const override;
    bool isLocked() const override { return locked_; }
    bool isAsleep() const override { return false; }
    bool isOnBattery() const override { return onBattery_; }

private:
    void readState();

    const HostState& state_;
    HostStateWatcher watcher_;
    std::unique_ptr<x11::X11CoveredDisplays> covering_;
    bool locked_ = false;
    bool onBattery_ = false;
};

} // namespace plindo::host
