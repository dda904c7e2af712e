/*
 * Keeps the app as a login item through one autostart entry file under the config home:
 * registering writes it atomically, unregistering deletes it, and status reads it back.
 */
#include "platform/desktop/AutostartLoginItemService.h"

#include "platform/AtomicFile.h"
#include "platform/AutostartEntry.h"

#include <QFile>
#include <QFileInfo>

namespace plindo::desktop {

AutostartLoginItemService::AutostartLoginItemService(QString configHome, QString executablePath)
    : configHome_(std::move(configHome)), executable_(std::move(executablePath)) {}

QString AutostartLoginItemService::entryPath() const {
    return configHome_ + QStringLiteral("/autostart/") + AutostartEntry::fileName();
}

LoginItemService::Status AutostartLoginItemService::status() const {
    QFile file(entryPath());
    // A missing or unreadable entry counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    // The session's settings switch an entry off without removing it.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // Lines are trimmed first, so surrounding spaces still match; any other value of these
        // keys leaves the entry enabled.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return Status::notRegistered;
    }
    return Status::enabled;
}

Result<void> AutostartLoginItemService::registerApp() {
    // A copy that is not installed is refused before any file is written.
    if (!isInstalledLocation())
        return Error::platform(QStringLiteral("Operation not permitted"));
    return AtomicFile::write(entryPath(), AutostartEntry::text(executable_).toUtf8());
}

Result<void> AutostartLoginItemService::unregisterApp() {
    const QString path = entryPath();
    // An entry that is already absent is a success, so unregistering twice does no harm.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return Error::platform(QStringLiteral("Operation not permitted"));
    return Result<void>::success();
}

bool AutostartLoginItemService::isInstalledLocation() const {
    return AutostartEntry::isInstalledLocation(executable_);
}

} // namespace plindo::desktop
