#pragma once

#include <QString>

namespace plindo {

// The lock that makes one app per session: a POSIX record lock on a file in the private folder,
// held for the life of the process and dropped by the kernel when the process ends in any way, so
// a crash never leaves a stale lock. Others can ask whether it is held without taking it.
class InstanceLock {
public:
    explicit InstanceLock(QString path) : path_(std::move(path)) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock unless another process holds it; false also when the file cannot be opened.
    bool tryAcquire();
    bool isAcquired() const { return fd_ >= 0; }

    // Whether some process (another than this one) holds the lock at `path`.
    static bool isHeld(const QString& path);

private:
    QString path_;
    int fd_ = -1;
};

} // namespace plindo
