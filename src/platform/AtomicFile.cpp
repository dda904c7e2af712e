#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo {

namespace {

constexpr int noStep = -1;
std::atomic<int> injectedStep{noStep};
std::atomic<int> injectedError{0};

// Returns the errno a save must fail with at `step`, or 0.
int injected(AtomicFile::Step step) {
    return injectedStep.load() == int(step) ? injectedError.load() : 0;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

Error failure(const QString& what, const QString& path, int error) {
    return Error::platform(what + QStringLiteral(" “") + path + QStringLiteral("”: ") +
                           systemError(error));
}

const QString marker = QStringLiteral(".plindo-tmp-");

// A temporary name stays within the 255 bytes a file name may have, whatever the target's length.
constexpr qsizetype maxStemBytes = 160;

QString temporaryPattern(const QString& target) {
    const QFileInfo info(target);
    QByteArray stem = QFile::encodeName(info.fileName());
    if (stem.size() > maxStemBytes) {
        stem.truncate(maxStemBytes);
        // Cut on a character boundary so that the name stays readable.
        while (!stem.isEmpty() && (uchar(stem.back()) & 0xC0) == 0x80)
            stem.chop(1);
        if (!stem.isEmpty() && uchar(stem.back()) >= 0xC0)
            stem.chop(1);
    }
    return info.absolutePath() + QStringLiteral("/.") + QFile::decodeName(stem) + marker +
           QString::number(::getpid()) + QStringLiteral("-XXXXXX");
}

bool writeAll(int fd, const char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Appended content goes to the disk in steps of this size: large enough for few calls and long
// writes, small enough that little of it waits in memory.
constexpr qint64 writeBackStep = qint64(8) << 20;
// How many started steps may be on their way to the disk before an append waits for the oldest:
// enough to keep a shared disk busy through short stalls (with two it sat idle between the waits,
// and a download took longer), and still only a few tens of MiB.
constexpr qint64 writeBackSteps = 5;

// Errors with which a file system turns down starting its writes early (it may not support it);
// the sync at the end still makes the content durable.
bool writeBackUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ESPIPE || error == EOPNOTSUPP;
}

int syncFolder(const QString& folder) {
    if (const int error = injected(AtomicFile::Step::syncFolder))
        return error;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

AtomicFile::FailureInjection::FailureInjection(Step step, int error) {
    injectedError.store(error);
    injectedStep.store(int(step));
}

AtomicFile::FailureInjection::~FailureInjection() {
    injectedStep.store(noStep);
}

bool AtomicFile::isTemporaryName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\..*\.plindo-tmp-\d+-[A-Za-z0-9]{6}$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

void AtomicFile::removeStaleTemporaries(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*") + marker + QStringLiteral("*")},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isTemporaryName(name))
            continue;
        const qsizetype start = name.lastIndexOf(marker) + marker.size();
        const qsizetype end = name.lastIndexOf(QLatin1Char('-'));
        bool ok = false;
        const qint64 pid = QStringView(name).sliced(start, end - start).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        // A writer that still runs (or that we may not signal) may be about to rename its file.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.filePath(name));
    }
}

AtomicFile::Temporary::Temporary(QString target, mode_t permissions)
    : target_(QFileInfo(target).absoluteFilePath()), permissions_(permissions) {}

AtomicFile::Temporary::~Temporary() {
    if (!committed_)
        discard();
    closeFile();
}

void AtomicFile::Temporary::closeFile() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void AtomicFile::Temporary::discard() {
    closeFile();
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

Result<void> AtomicFile::Temporary::open() {
    discard();
    committed_ = false;
    size_ = 0;
    writeBackEnd_ = 0;
    appended_ = false;
    writeBack_ = true;
    appendError_ = 0;
    const QString folder = QFileInfo(target_).absolutePath();
    if (!QDir().mkpath(folder))
        return Error::platform(QStringLiteral("The folder “%1” could not be created").arg(folder));
    removeStaleTemporaries(folder);
    if (const int error = injected(Step::create))
        return failure(QStringLiteral("Could not create a temporary file for"), target_, error);
    QByteArray name = QFile::encodeName(temporaryPattern(target_));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("Could not create a temporary file for"), target_, errno);
    temporary_ = QFile::decodeName(name);
    // Kept open for `append`; the file is new, so nothing of an older content has to be dropped
    // (a truncating reopen would make some file systems write the whole file out on close).
    fd_ = fd;
    if (::fchmod(fd, permissions_) != 0) {
        const int error = errno;
        discard();
        return failure(QStringLiteral("Could not set the permissions of"), target_, error);
    }
    return {};
}

Result<void> AtomicFile::Temporary::append(const char* data, qint64 size) {
    int error = appendError_;
    if (!error && fd_ < 0)
        error = EBADF;
    if (!error)
        error = injected(Step::write);
    if (!error && !writeAll(fd_, data, size))
        error = errno;
    if (!error) {
        size_ += size;
        appended_ = true;
        error = startWriteBack();
    }
    if (error) {
        appendError_ = error;
        return failure(QStringLiteral("Could not write"), target_, error);
    }
    return {};
}

// Starts writing each whole step appended so far, then waits for the oldest step still on its way:
// the disk works while the content still arrives, and at most `writeBackSteps` steps and the part
// not yet a whole step are ever unwritten. Returns 0 or the errno of a failed write, which must be
// reported here: the final sync on this descriptor would not report it again.
int AtomicFile::Temporary::startWriteBack() {
    while (writeBack_ && size_ - writeBackEnd_ >= writeBackStep) {
        if (::sync_file_range(fd_, writeBackEnd_, writeBackStep, SYNC_FILE_RANGE_WRITE) != 0) {
            if (!writeBackUnsupported(errno))
                return errno;
            writeBack_ = false;
            return 0;
        }
        const qint64 oldest = writeBackEnd_ - (writeBackSteps - 1) * writeBackStep;
        if (oldest >= 0 && ::sync_file_range(fd_, oldest, writeBackStep,
                                             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                 SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return errno;
        writeBackEnd_ += writeBackStep;
    }
    return 0;
}

Result<void> AtomicFile::Temporary::commit() {
    if (temporary_.isEmpty())
        return Error::platform(QStringLiteral("Nothing was written for “%1”").arg(target_));
    if (appendError_) {
        const int error = appendError_;
        discard();
        return failure(QStringLiteral("Could not write"), target_, error);
    }
    const QByteArray temporaryName = QFile::encodeName(temporary_);
    int error = injected(Step::sync);
    if (!error && appended_) {
        if (::fsync(fd_) != 0)
            error = errno;
    } else if (!error) {
        // Filled by name: the producer may have replaced the file we created.
        const int fd = ::open(temporaryName.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        } else {
            if (::fsync(fd) != 0)
                error = errno;
            ::close(fd);
        }
    }
    // A deferred write error (a full disk on a network file system) shows only here.
    if (fd_ >= 0 && ::close(fd_) != 0 && !error)
        error = errno;
    fd_ = -1;
    if (error) {
        discard();
        return failure(QStringLiteral("Could not save"), target_, error);
    }
    error = injected(Step::rename);
    if (!error && ::rename(temporaryName.constData(), QFile::encodeName(target_).constData()) != 0)
        error = errno;
    if (error) {
        discard();
        return failure(QStringLiteral("Could not replace"), target_, error);
    }
    committed_ = true;
    temporary_.clear();
    // Until the folder is synced, the rename itself may be lost; a failure there is a failure.
    if (const int folderError = syncFolder(QFileInfo(target_).absolutePath()))
        return failure(QStringLiteral("Could not save the folder of"), target_, folderError);
    return {};
}

Result<void> AtomicFile::write(const QString& path, const QByteArray& bytes, mode_t permissions) {
    Temporary file(path, permissions);
    if (Result<void> opened = file.open(); !opened)
        return opened;
    if (Result<void> appended = file.append(bytes.constData(), bytes.size()); !appended)
        return appended;
    return file.commit();
}

} // namespace plindo
