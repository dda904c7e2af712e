#pragma once

#include "platform/Result.h"

#include <QString>

namespace plindo {

// Where the running app listens for its command line and which lock file makes it the only one.
// Both live in a folder private to the user: `$XDG_RUNTIME_DIR` when it is set and private, else
// "<temp>/plindo-<uid>", created with mode 0700 and refused when it is someone else's or open to
// others (another user could otherwise put a socket there and answer in the app's place). For the
// stand-in host the names carry a digest of the host root, so apps on different roots never meet.
class InstanceAddress {
public:
    // `runtimeDirectory` may be empty; `hostRoot` is empty on a real desktop session.
    static Result<InstanceAddress> locate(const QString& runtimeDirectory, const QString& hostRoot,
                                          const QString& tempDirectory);
    // From XDG_RUNTIME_DIR, PLINDO_HOST_ROOT and the system's temporary folder.
    static Result<InstanceAddress> fromEnvironment();

    const QString& socketPath() const { return socketPath_; }
    const QString& lockPath() const { return lockPath_; }

private:
    InstanceAddress(QString socketPath, QString lockPath)
        : socketPath_(std::move(socketPath)), lockPath_(std::move(lockPath)) {}

    QString socketPath_;
    QString lockPath_;
};

} // namespace plindo
