/*
 * Finds a screen locker that shows its own screen rather than the wallpaper. It first checks the
 * lock command the desktop is set to run, then this user's running processes. It reads the XFCE
 * lock command from xfconfd over D-Bus. Names are matched by the base name of the program, a
 * trailing "-variant" included. Light-locker counts as hiding the picture only when the greeter
 * doesn't show it.
 */
#include "platform/desktop/ScreenLockers.h"

#include "platform/desktop/UserProcesses.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace plindo::desktop {

namespace {

// This limits how long the blocking xfconfd call in xfceLockCommand can hold up its thread.
constexpr int callTimeoutMs = 2000;

// Whether `name` is `locker` or one of its variants and helpers ("i3lock-fancy",
// "light-locker-command").
bool isOf(const QString& name, const QString& locker) {
    // A dash is required after the locker's name, so "i3lock-fancy" matches "i3lock" but "i3lockx"
    // does not.
    return name == locker || name.startsWith(locker + QLatin1Char('-'));
}

} // namespace

ScreenLockers::ScreenLockers(Sources sources) : sources_(std::move(sources)) {}

const QStringList& ScreenLockers::lockersWithoutWallpaper() {
    // A function-local static is built once, on first use, and C++ makes that first build
    // thread-safe.
    static const QStringList names{
        QStringLiteral("light-locker"), QStringLiteral("i3lock"), QStringLiteral("slock"),
        QStringLiteral("xsecurelock"), QStringLiteral("xscreensaver"), QStringLiteral("xlock"),
        QStringLiteral("physlock"), QStringLiteral("sxlock"), QStringLiteral("alock"),
        // Wayland lockers with a configuration of their own (swaylock's is Plindo's)
        QStringLiteral("hyprlock"), QStringLiteral("gtklock"), QStringLiteral("waylock")};
    return names;
}

QString ScreenLockers::knownLocker(const QString& command) {
    // The text up to the first space, reduced to its file name: "/usr/bin/i3lock -c 000000" gives
    // "/usr/bin/i3lock" and then "i3lock".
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
    QString locker;
    // The configured command comes first; the process list is read only when it names no known
    // locker.
    if (sources_.lockCommand)
        locker = knownLocker(sources_.lockCommand());
    if (locker.isEmpty())
        locker = runningLocker();
    // Light-locker locks by switching to the greeter, so the picture is shown whenever the greeter
    // shows it.
    if (locker == QLatin1String("light-locker") && sources_.greeterShowsPicture &&
        sources_.greeterShowsPicture())
        return {};
    return locker;
}

QString ScreenLockers::runningLocker() const {
    // Returns the first matching process in the order the process folder lists them.
    for (const QString& name : UserProcesses(sources_.processRoot).names())
        if (const QString locker = knownLocker(name); !locker.isEmpty())
            return locker;
    return {};
}

QString ScreenLockers::xfceLockCommand(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return {};
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetProperty"));
    message.setArguments({QStringLiteral("xfce4-session"), QStringLiteral("/general/LockCommand")});
    // This is a blocking call that can take up to two seconds. An error reply or an empty reply
    // gives an empty command.
    const QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // GetProperty answers with a variant wrapped in QDBusVariant, and its value is converted to a
    // string.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

} // namespace plindo::desktop
