#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace plindo::host {

class HostState;

// Tells when the host's state file may have changed (`plindo-host` wrote it). The file is replaced
// on every write, which ends a watch on the file itself, so the folder is watched too. Main thread.
class HostStateWatcher : public QObject {
    Q_OBJECT
public:
    explicit HostStateWatcher(const HostState& state, QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch();

    const HostState& state_;
    QFileSystemWatcher watcher_;
};

} // namespace plindo::host
