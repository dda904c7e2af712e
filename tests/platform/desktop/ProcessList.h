#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace plindo::test {

// A process list of the given programs ("comm" names, with a command line where one is given as
// "name|arguments"), numbered from 100, beside a folder that is not a process.
inline QString processList(const QTemporaryDir& folder, const QStringList& programs) {
    QDir root(folder.path());
    root.mkpath(QStringLiteral("self"));
    QFile self(root.filePath(QStringLiteral("self/comm")));
    self.open(QIODevice::WriteOnly);
    self.write("i3lock\n"); // the same process again under another name: not counted twice
    for (int n = 0; n < programs.size(); ++n) {
        const QString process = QString::number(100 + n);
        root.mkpath(process);
        const QString name = programs[n].section(QLatin1Char('|'), 0, 0);
        QFile comm(root.filePath(process + QStringLiteral("/comm")));
        comm.open(QIODevice::WriteOnly);
        comm.write(name.toLocal8Bit() + '\n');
        QFile cmdline(root.filePath(process + QStringLiteral("/cmdline")));
        cmdline.open(QIODevice::WriteOnly);
        QByteArray line = programs[n].section(QLatin1Char('|'), 1).toLocal8Bit();
        cmdline.write(line.isEmpty() ? name.toLocal8Bit() + '\0' : line.replace(' ', '\0') + '\0');
    }
    return root.path();
}

} // namespace plindo::test
