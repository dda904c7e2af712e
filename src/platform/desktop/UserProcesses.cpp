/*
 * Lists this user's processes by scanning the process folder. read keeps the numeric subfolders
 * owned by the effective user id and reads up to a byte limit from one file in each. names and
 * commandLines tidy that raw text.
 */
#include "platform/desktop/UserProcesses.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo::desktop {

QStringList UserProcesses::names() const {
    // A process's comm ends in a newline, which trimming removes; 64 bytes is more than its 15
    // characters.
    QStringList names = read(QStringLiteral("comm"), 64);
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

QStringList UserProcesses::commandLines() const {
    QStringList lines = read(QStringLiteral("cmdline"), 4096);
    for (QString& line : lines)
        line = line.replace(QChar(u'\0'), QLatin1Char(' ')).trimmed();
    return lines;
}

QStringList UserProcesses::read(const QString& file, int limit) const {
    const QDir root(root_);
    const uid_t user = ::geteuid();
    QStringList found;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        // Folders whose names are not numbers, such as "self", are skipped.
        entry.toUInt(&isProcess);
        if (!isProcess)
            continue;
        struct stat info {};
        // The owner of the process folder is compared with the effective user id; if stat fails,
        // the process has exited and is skipped.
        if (::stat(QFile::encodeName(root.filePath(entry)).constData(), &info) != 0 ||
            info.st_uid != user)
            continue;
        QFile content(root.filePath(entry) + QLatin1Char('/') + file);
        if (!content.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        found.append(QString::fromLocal8Bit(content.read(limit)));
    }
    return found;
}

} // namespace plindo::desktop
