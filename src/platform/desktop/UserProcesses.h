#pragma once

#include <QString>
#include <QStringList>

namespace plindo::desktop {

// The programs this user runs now, read from the process list (a folder of numbered folders, each
// with its "comm" file and "cmdline"). Another user's processes belong to another session and are
// left out. Safe from any thread.
class UserProcesses {
public:
    explicit UserProcesses(QString processRoot = QStringLiteral("/proc"))
        : root_(std::move(processRoot)) {}

    // Each running process's program name (its "comm", at most 15 characters).
    QStringList names() const;
    // Each running process's command line, its arguments joined by spaces.
    QStringList commandLines() const;

private:
    QStringList read(const QString& file, int limit) const;

    QString root_;
};

} // namespace plindo::desktop
