/*
 * Scans the numbered process folders under `processRoot` that belong to the effective user, keeps
 * those whose `comm` is "swayidle", and splits their `cmdline` on NUL. It returns the first
 * argument that ScreenLockers::knownLocker recognises.
 */
#include "platform/wlroots/SwayidleLockCommand.h"

#include "platform/desktop/ScreenLockers.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo::wlroots {

QString SwayidleLockCommand::in(const QString& processRoot) {
    const QDir root(processRoot);
    const uid_t user = ::geteuid();
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        // Non-numeric entries such as "self" are skipped.
        entry.toUInt(&isProcess);
        if (!isProcess)
            continue;
        struct stat info {};
        // Ownership comes from the folder's owner uid, so other users' swayidle processes are
        // ignored.
        if (::stat(QFile::encodeName(root.filePath(entry)).constData(), &info) != 0 ||
            info.st_uid != user)
            continue;
        QFile comm(root.filePath(entry) + QStringLiteral("/comm"));
        // The read is capped at 64 bytes and trimmed to drop the trailing newline.
        if (!comm.open(QIODevice::ReadOnly) || comm.read(64).trimmed() != "swayidle")
            continue;
        QFile cmdline(root.filePath(entry) + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The arguments, each ended by a NUL; every one may be a command swayidle runs.
        for (const QByteArray& argument : cmdline.readAll().split('\0')) {
            // Each whole argument is tested as it stands, so a quoted command like 'gtklock -d'
            // arrives as one string.
            const QString command = QString::fromLocal8Bit(argument);
            if (!desktop::ScreenLockers::knownLocker(command).isEmpty())
                return command;
        }
    }
    return {};
}

} // namespace plindo::wlroots
