/*
 * Picks the socket and lock paths for the app's single instance. `locate` chooses a private
 * folder, the runtime directory first and otherwise a per-user folder under the temporary
 * directory. It then builds both file names from one base name; `fromEnvironment` feeds it from
 * the environment.
 */
#include "app/InstanceAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo {

namespace {

// A real folder (not a link to one) owned by this user that no one else may enter.
bool isPrivateDirectory(const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a link to a directory reports as a link and is refused.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Mode 0700 passes; 0750 or 0755 fails on the group or other bits.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

Result<InstanceAddress> InstanceAddress::locate(const QString& runtimeDirectory,
                                                const QString& hostRoot,
                                                const QString& tempDirectory) {
    QString folder;
    if (!runtimeDirectory.isEmpty() && QDir::isAbsolutePath(runtimeDirectory) &&
        isPrivateDirectory(runtimeDirectory)) {
        folder = QDir::cleanPath(runtimeDirectory);
    } else {
        folder = QDir::cleanPath(tempDirectory + QStringLiteral("/plindo-") +
                                 QString::number(::geteuid()));
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        // The mkdir result is ignored because an existing folder is fine; this check decides
        // either way.
        if (!isPrivateDirectory(folder))
            return Error::platform(
                QStringLiteral("The folder %1 is not private to this user.").arg(folder));
    }
    QString name = QStringLiteral("plindo");
    if (!hostRoot.isEmpty()) {
        // The root is made absolute and cleaned, so "root" and "./root/" give the same name. That
        // name is "plindo-" plus the first 16 hex digits of its SHA-256.
        const QString root = QDir::cleanPath(QFileInfo(hostRoot).absoluteFilePath());
        name +=
            QLatin1Char('-') +
            QString::fromLatin1(QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16));
    }
    return InstanceAddress(folder + QLatin1Char('/') + name + QStringLiteral(".socket"),
                           folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
}

Result<InstanceAddress> InstanceAddress::fromEnvironment() {
    return locate(qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("PLINDO_HOST_ROOT"),
                  QDir::tempPath());
}

} // namespace plindo
