#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace plindo::desktop {

// Tells when one config file may have changed. KConfig replaces the file on every write, which ends
// a watch on the file itself, so its folder is watched too and the file's watch is armed again
// whenever it is missing. Main thread.
class ConfigFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit ConfigFileWatcher(QString path, QObject* parent = nullptr);

    const QString& path() const { return path_; }

signals:
    void changed();

private:
    void watch();

    QString path_;
    QFileSystemWatcher watcher_;
};

} // namespace plindo::desktop
