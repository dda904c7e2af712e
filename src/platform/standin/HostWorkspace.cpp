/*
 * Emits the wake signals when the state's "wakeCount" has grown past the value last seen, checked
 * on every watcher signal.
 */
#include "platform/standin/HostWorkspace.h"

#include "platform/standin/HostState.h"

namespace plindo::host {

HostWorkspace::HostWorkspace(const HostState& state, QObject* parent)
    : Workspace(parent), state_(state), watcher_(state) {
    wakeCount_ = state_.read().value("wakeCount").toInteger();
    connect(&watcher_, &HostStateWatcher::changed, this, &HostWorkspace::check);
}

void HostWorkspace::check() {
    const qint64 count = state_.read().value("wakeCount").toInteger();
    if (count == wakeCount_)
        return;
    // A lower count is taken over without a signal; a jump from 3 to 7 emits each signal once, not
    // four times.
    const bool woke = count > wakeCount_;
    wakeCount_ = count;
    if (woke) {
        emit didWake();
        emit screensDidWake();
    }
}

} // namespace plindo::host
