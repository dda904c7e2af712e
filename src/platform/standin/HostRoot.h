#pragma once

#include <QString>

namespace plindo::host {

// The folder that stands for the macOS file-system root on this machine. Every system path
// ("/Library/Caches/...", "/usr/bin/killall", "/Users/<name>") lies under it; the host's own
// bookkeeping lives in its ".plindo-host" folder.
class HostRoot {
public:
    explicit HostRoot(QString path);

    // The root named by PLINDO_HOST_ROOT; empty when the variable is unset.
    static HostRoot fromEnvironment();

    const QString& path() const { return path_; }
    bool isEmpty() const { return path_.isEmpty(); }

    // The real path of an absolute system path. ".." components cannot climb out of the root.
    QString system(const QString& absoluteSystemPath) const;

    QString stateDirectory() const { return path_ + QStringLiteral("/.plindo-host"); }
    QString stateFile() const { return stateDirectory() + QStringLiteral("/state.json"); }
    QString lockFile() const { return stateDirectory() + QStringLiteral("/state.lock"); }

private:
    QString path_;
};

} // namespace plindo::host
