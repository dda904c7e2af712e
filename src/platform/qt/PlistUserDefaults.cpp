/*
 * Stores the defaults domain as one binary property list file that other processes may also write.
 * Readers take mutex_ and call refreshLocked, which compares a stat stamp of the file with the one
 * last seen and reloads through loadLocked when they differ, then answer from the cached values_.
 * Each setter passes a change to write. write takes mutex_ and an flock on a sibling ".lock" file,
 * reloads, applies the change, checks that the bytes parse back, and replaces the file atomically.
 * It then records the new stamp, so its own write is not read again.
 */
#include "platform/qt/PlistUserDefaults.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo::qt {

PlistUserDefaults::PlistUserDefaults(QString filePath) : path_(std::move(filePath)) {}

QString PlistUserDefaults::domainFile(const Paths& paths) {
    return paths.home(QStringLiteral("Library/Preferences/") + domain + QStringLiteral(".plist"));
}

// Device, inode, size and both times are compared together, because an atomic replace by another
// process gives a new inode even when size and mtime match. When stat fails the stamp keeps its
// defaults with exists false, so any two missing-file stamps compare equal.
PlistUserDefaults::Stamp PlistUserDefaults::stampOfFile() const {
    struct stat st {};
    Stamp stamp;
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = quint64(st.st_size);
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    stamp.ctimeSec = st.st_ctim.tv_sec;
    stamp.ctimeNsec = st.st_ctim.tv_nsec;
    return stamp;
}

void PlistUserDefaults::refreshLocked() const {
    if (!loaded_ || stampOfFile() != stamp_)
        loadLocked();
}

void PlistUserDefaults::loadLocked() const {
    // loaded_ is set and values_ cleared first, so a missing, unopenable or unparsable file leaves
    // the store empty instead of holding stale content.
    loaded_ = true;
    stamp_ = stampOfFile();
    values_ = PropertyListDictionary();
    if (!stamp_.exists)
        return;
    QFile file(path_);
    std::optional<PropertyListDictionary> parsed;
    if (file.open(QIODevice::ReadOnly))
        parsed = PropertyListDictionary::fromData(file.readAll());
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    // The UTC suffix reaches the millisecond, so successive bad files do not overwrite each other.
    // After the rename the stamp becomes that of the now missing file, and the next write creates
    // a new one.
    const QString aside =
        path_ + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path_, aside)) {
        qWarning().noquote() << "Plindo: unreadable defaults file kept aside as" << aside;
        stamp_ = stampOfFile();
    } else {
        // The stamp stays that of the bad file, so it is not read (nor logged) again until it
        // changes.
        qWarning().noquote() << "Plindo: unreadable defaults file" << path_
                             << "could not be moved aside; starting empty";
    }
}

bool PlistUserDefaults::writeFileLocked(const QByteArray& bytes) {
    const Result<void> written = AtomicFile::write(path_, bytes, 0600);
    if (!written)
        qWarning().noquote() << "Plindo: " + written.error().localizedDescription();
    return written.ok();
}

template <typename F> void PlistUserDefaults::write(F change) {
    QMutexLocker locker(&mutex_);
    // Another process may write the same file (the defaults tool while the app runs): hold its lock
    // across read-modify-write so neither loses the other's key.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // The lock is on a separate file because the domain file is replaced by rename, and an flock
    // on it would stay on the old inode. When the lock file cannot be opened, the write goes ahead
    // without it.
    const int lock = ::open(QFile::encodeName(path_ + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    // Reloading under the lock makes the change land on what another process last wrote, not on
    // the cached copy.
    refreshLocked();
    change(values_);
    const QByteArray bytes = values_.toBinary();
    // Never replace the file with one that would read as corrupt.
    lastWriteOk_ = PropertyListDictionary::fromData(bytes) && writeFileLocked(bytes);
    if (lastWriteOk_)
        stamp_ = stampOfFile();
    else
        qWarning().noquote() << "Plindo: failed to write " + path_;
    if (lock >= 0)
        ::close(lock); // releases the lock
}

std::optional<QString> PlistUserDefaults::string(const QString& key) const {
    QMutexLocker locker(&mutex_);
    refreshLocked();
    return values_.string(key);
}

std::optional<bool> PlistUserDefaults::boolean(const QString& key) const {
    QMutexLocker locker(&mutex_);
    refreshLocked();
    return values_.boolean(key);
}

std::optional<StringDictionary> PlistUserDefaults::dictionary(const QString& key) const {
    QMutexLocker locker(&mutex_);
    refreshLocked();
    return values_.dictionary(key);
}

QVariantMap PlistUserDefaults::values() const {
    QMutexLocker locker(&mutex_);
    refreshLocked();
    QVariantMap result;
    for (const QString& key : values_.keys())
        result.insert(key, values_.value(key));
    return result;
}

bool PlistUserDefaults::lastWriteSucceeded() const {
    QMutexLocker locker(&mutex_);
    return lastWriteOk_;
}

void PlistUserDefaults::setString(const QString& key, const QString& value) {
    write([&](PropertyListDictionary& d) { d.setString(key, value); });
}

void PlistUserDefaults::setBool(const QString& key, bool value) {
    write([&](PropertyListDictionary& d) { d.setBool(key, value); });
}

void PlistUserDefaults::setDictionary(const QString& key, const StringDictionary& value) {
    write([&](PropertyListDictionary& d) { d.setDictionary(key, value); });
}

// All pairs go through one write, so they share one lock, one reload and one file replacement.
void PlistUserDefaults::setStrings(const StringDictionary& values) {
    write([&](PropertyListDictionary& d) {
        for (auto it = values.begin(); it != values.end(); ++it)
            d.setString(it.key(), it.value());
    });
}

void PlistUserDefaults::remove(const QString& key) {
    write([&](PropertyListDictionary& d) { d.remove(key); });
}

} // namespace plindo::qt
