/*
 * Presents the locker's wallpaper as the session's desktop picture, with a desktop containment
 * showing something Plindo did not set taking precedence. Changes arrive through two file watchers
 * and the D-Bus change signal, and each is turned into changed. Reads and writes go to
 * PlasmaDesktops and KScreenLockerConfig, which do their own locking.
 */
#include "platform/plasma/PlasmaDesktopPictures.h"

namespace plindo::desktop {

PlasmaDesktopPictures::PlasmaDesktopPictures(KScreenLockerConfig& locker, PlasmaDesktops& desktops,
                                             QDBusConnection bus, QObject* parent)
    : SessionDesktopPictures(parent), locker_(locker), desktops_(desktops),
      lockerFile_(locker.path()), desktopsFile_(desktops.path()) {
    connect(&lockerFile_, &ConfigFileWatcher::changed, this, &SessionDesktopPictures::changed);
    connect(&desktopsFile_, &ConfigFileWatcher::changed, this, &SessionDesktopPictures::changed);
    // An empty service name matches the signal from any sender on that path and interface.
    bus.connect(QString(), QLatin1Char('/') + KScreenLockerConfig::file,
                QStringLiteral("org.kde.kconfig.notify"), QStringLiteral("ConfigChanged"), this,
                SLOT(onConfigChanged()));
}

void PlasmaDesktopPictures::onConfigChanged() {
    emit changed();
}

QString PlasmaDesktopPictures::problem() const {
    if (QString away = desktops_.shell().problem(); !away.isEmpty())
        return away;
    return locker_.problem();
}

std::optional<QUrl> PlasmaDesktopPictures::desktopImageUrl(const Display&) const {
    if (std::optional<QUrl> outside = desktops_.outsideChoice())
        return outside;
    // A failed locker read reports no wallpaper.
    const Result<PlasmaWallpaper> now = locker_.read();
    if (!now)
        return std::nullopt;
    const std::optional<PlasmaWallpaper> written = locker_.written();
    // A locker file other than the one Plindo wrote is hidden behind Plindo's own; a locker
    // showing no file falls through and reads as none.
    if (written && now.value() != *written && now->shownFile())
        return written->shownFile();
    return now->shownFile();
}

Result<void> PlasmaDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display&,
                                                       const DesktopImageOptions&) {
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    // A missing config tool needs no look beforehand: the write fails before it changes anything.
    if (const QString away = desktops_.shell().problem(); !away.isEmpty())
        return Error::platform(away);
    return locker_.write(PlasmaWallpaper::picture(QUrl::fromLocalFile(file.value())));
}

} // namespace plindo::desktop
