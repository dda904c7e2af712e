#pragma once

#include "platform/Workspace.h"
#include "platform/standin/HostStateWatcher.h"

namespace plindo::host {

class HostState;

// Wake from sleep as the host sends it: `plindo-host wake` bumps the state's "wakeCount", and this
// watcher of the state file emits `didWake` then `screensDidWake` once for each change of it.
// Lives on the main thread.
class HostWorkspace : public Workspace {
    Q_OBJECT
public:
    explicit HostWorkspace(const HostState& state, QObject* parent = nullptr);

    // Looks at the state now (the watcher calls this on every change of the state folder).
    void check();

private:
    const HostState& state_;
    HostStateWatcher watcher_;
    qint64 wakeCount_ = 0;
};

} // namespace plindo::host
