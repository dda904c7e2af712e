#include "platform/desktop/ScreenLockers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo::desktop {

namespace {

constexpr int callTimeoutMs = 2000;

// Whether `name` is `locker` or one of its variants and helpers ("i3lock-fancy",
// "light-locker-command").
bool isOf(const QString& name, const QString& locker) {
    return name == locker || name.startsWith(locker + QLatin1Char('-'));
}

} // namespace

ScreenLockers::ScreenLockers(Sources sources) : sources_(std::move(sources)) {}

const QStringList& ScreenLockers::lockersWithoutWallpaper() {
    static const QStringList names{
        QStringLiteral("light-locker"), QStringLiteral("i3lock"), QStringLiteral("slock"),
        QStringLiteral("xsecurelock"), QStringLiteral("xscreensaver"), QStringLiteral("xlock"),
        QStringLiteral("physlock"), QStringLiteral("sxlock"), QStringLiteral("alock"),
        // Wayland lockers with a configuration of their own (swaylock's is Plindo's)
        QStringLiteral("hyprlock"), QStringLiteral("gtklock"), QStringLiteral("waylock")};
    return names;
}

QString ScreenLockers::knownLocker(const QString& command) {
    const QString program = command.trimmed().section(QLatin1Char(' '), 0, 0);
    const QString name = QFileInfo(program).fileName();
    for (const QString& locker : lockersWithoutWallpaper())
        if (isOf(name, locker))
            return locker;
    return {};
}

QString ScreenLockers::notice(const QString& locker) {
    return QStringLiteral("Your screen locker (%1) won't show the lock screen picture.")
        .arg(locker);
}

QString ScreenLockers::withoutWallpaper() const {
    if (sources_.lockCommand)
        if (const QString configured = knownLocker(sources_.lockCommand()); !configured.isEmpty())
            return configured;
    return runningLocker();
}

QString ScreenLockers::runningLocker() const {
    const QDir root(sources_.processRoot);
    const uid_t user = ::geteuid();
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        entry.toUInt(&isProcess);
        if (!isProcess)
            continue;
        // Another user's locker guards another session.
        struct stat info {};
        if (::stat(QFile::encodeName(root.filePath(entry)).constData(), &info) != 0 ||
            info.st_uid != user)
            continue;
        QFile comm(root.filePath(entry) + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        const QString locker = knownLocker(QString::fromLocal8Bit(comm.read(64)));
        if (!locker.isEmpty())
            return locker;
    }
    return {};
}

QString ScreenLockers::xfceLockCommand(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return {};
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetProperty"));
    message.setArguments({QStringLiteral("xfce4-session"), QStringLiteral("/general/LockCommand")});
    const QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

} // namespace plindo::desktop
