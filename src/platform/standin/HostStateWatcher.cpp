/*
 * Turns notices about the state folder or the state file into `changed`, renewing the watches
 * first each time, because every atomic write replaces the file and drops its watch.
 */
#include "platform/standin/HostStateWatcher.h"

#include "platform/standin/HostState.h"

#include <QDir>
#include <QFileInfo>

namespace plindo::host {

HostStateWatcher::HostStateWatcher(const HostState& state, QObject* parent)
    : QObject(parent), state_(state) {
    auto changedNow = [this] {
        watch();
        emit changed();
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changedNow);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changedNow);
    watch();
}

void HostStateWatcher::watch() {
    const HostRoot& root = state_.root();
    QDir().mkpath(root.stateDirectory());
    if (!watcher_.directories().contains(root.stateDirectory()))
        watcher_.addPath(root.stateDirectory());
    // The file is added only once it exists; until then a change of the folder reports its
    // creation.
    if (QFileInfo::exists(root.stateFile()) && !watcher_.files().contains(root.stateFile()))
        watcher_.addPath(root.stateFile());
}

} // namespace plindo::host
