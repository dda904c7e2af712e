/*
 * Takes and queries the single-instance lock with fcntl record locks on the whole lock file.
 */
#include "app/InstanceLock.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace plindo {

namespace {

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of zero covers the whole file, however far it grows.
    lock.l_len = 0;
    return lock;
}

} // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::tryAcquire() {
    if (fd_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open for the life of the process, because closing it would drop the
    // lock.
    fd_ = fd;
    return true;
}

bool InstanceLock::isHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    // F_GETLK reports F_UNLCK when nothing would block a write lock, and the caller's own locks
    // never block it. A missing file reads as not held.
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace plindo
