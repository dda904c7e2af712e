#include "platform/host/HostWorkspace.h"

#include "platform/host/HostState.h"

#include <QDir>
#include <QFileInfo>

namespace plindo::host {

HostWorkspace::HostWorkspace(const HostState& state, QObject* parent)
    : Workspace(parent), state_(state) {
    wakeCount_ = state_.read().value("wakeCount").toInteger();
    // The state file is replaced on every write, which ends a watch on the file itself; the
    // folder's watch sees each replacement.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &HostWorkspace::check);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &HostWorkspace::check);
    watch();
}

void HostWorkspace::watch() {
    const HostRoot& root = state_.root();
    QDir().mkpath(root.stateDirectory());
    if (!watcher_.directories().contains(root.stateDirectory()))
        watcher_.addPath(root.stateDirectory());
    if (QFileInfo::exists(root.stateFile()) && !watcher_.files().contains(root.stateFile()))
        watcher_.addPath(root.stateFile());
}

void HostWorkspace::check() {
    watch();
    const qint64 count = state_.read().value("wakeCount").toInteger();
    if (count == wakeCount_)
        return;
    const bool woke = count > wakeCount_;
    wakeCount_ = count;
    if (woke) {
        emit didWake();
        emit screensDidWake();
    }
}

} // namespace plindo::host
