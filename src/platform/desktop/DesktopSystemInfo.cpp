/*
 * Answers the app's system questions on a Linux session: the login name, the UI languages, the
 * message after an apply, and texts rewritten from Mac wording into Linux terms. The user and
 * languages are read once at construction; the locker callback is called on every
 * `appliedMessage`, so its answer reflects the moment of the apply.
 */
#include "platform/desktop/DesktopSystemInfo.h"

#include <QLocale>
#include <pwd.h>
#include <unistd.h>

namespace plindo::desktop {

DesktopSystemInfo::DesktopSystemInfo(std::optional<DesktopKind> kind,
                                     std::function<QString()> lockerWithoutWallpaper)
    : languages_(QLocale::system().uiLanguages()), kind_(kind),
      lockerWithoutWallpaper_(std::move(lockerWithoutWallpaper)) {
    // The password database entry for the real user id is preferred; USER is read only when no
    // entry is found.
    if (const passwd* entry = ::getpwuid(::getuid()))
        user_ = QString::fromLocal8Bit(entry->pw_name);
    else
        user_ = qEnvironmentVariable("USER");
}

QString DesktopSystemInfo::lockShortcut(std::optional<DesktopKind> kind) {
    if (!kind)
        return {};
    switch (*kind) {
    case DesktopKind::gnome:
        return QStringLiteral("Super+L");
    case DesktopKind::plasma:
        return QStringLiteral("Meta+L");
    case DesktopKind::cinnamon:
    case DesktopKind::mate:
    case DesktopKind::xfce:
        return QStringLiteral("Ctrl+Alt+L");
    // Reached for x11, the one enum value not listed above.
    default:
        // A bare window manager binds whatever its user chose.
        return {};
    }
}

QString DesktopSystemInfo::appliedMessage() const {
    // A locker that draws its own screen outranks the shortcut: the user is told the picture won't
    // show rather than how to lock.
    const QString locker = lockerWithoutWallpaper_ ? lockerWithoutWallpaper_() : QString();
    if (!locker.isEmpty())
        return QStringLiteral("Done. Your screen locker (%1) doesn't show the wallpaper, so the "
                              "lock screen picture won't appear when you lock.")
            .arg(locker);
    const QString shortcut = lockShortcut(kind_);
    if (shortcut.isEmpty())
        return QStringLiteral("Done. Lock your screen to see your lock screen wallpaper.");
    return QStringLiteral("Done. Lock your screen (%1) to see your lock screen wallpaper.")
        .arg(shortcut);
}

QString DesktopSystemInfo::inSystemTerms(const QString& text) const {
    static const struct {
        const char* mac;
        const char* linux;
    } terms[] = {
        {"No wallpapers found on this Mac", "No wallpapers found on this computer"},
        {"Show in Finder", "Show in File Manager"},
        {"Browse Apple wallpapers", "Browse the system's wallpapers"},
        {"Browse Apple Wallpapers", "Browse System Wallpapers"},
        {"registered by macOS", "listed in the wallpaper catalog"},
        {"Auto-start requires Plindo to live in the Applications folder. Move Plindo.app into "
         "/Applications and try again.",
         "Plindo could not be set to start at login. Check that your autostart folder "
         "(~/.config/autostart) can be written and try again."},
    };
    QString result = text;
    // Each pair is replaced wherever it occurs, in table order; the replacement is case-sensitive,
    // which is why both capitalisations of "Browse Apple wallpapers" need their own entry.
    for (const auto& term : terms)
        result.replace(QLatin1String(term.mac), QLatin1String(term.linux));
    return result;
}

} // namespace plindo::desktop
