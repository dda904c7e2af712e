#include "platform/plasma/ConfigFileWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace plindo::desktop {

ConfigFileWatcher::ConfigFileWatcher(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        watch();
        emit changed();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Any other file of the folder changing is no news; only a new or replaced file is.
        if (watcher_.files().contains(path_))
            return;
        watch();
        if (QFileInfo::exists(path_))
            emit changed();
    });
    watch();
}

void ConfigFileWatcher::watch() {
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
}

} // namespace plindo::desktop
