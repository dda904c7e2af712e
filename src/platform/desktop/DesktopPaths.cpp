/*
 * Resolves the session's home, XDG data, cache and config folders and the temporary folder once
 * from the given environment, so each getter only returns a stored string. An XDG variable or
 * TMPDIR is used only when it is set to an absolute path; anything else gives the default.
 */
#include "platform/desktop/DesktopPaths.h"

#include <QDir>

namespace plindo::desktop {

namespace {

// Example: XDG_CACHE_HOME "rel/cache" with home /home/u gives /home/u/.cache, while "/x//y/" is
// cleaned to /x/y.
QString baseDirectory(const QProcessEnvironment& environment, const QString& variable,
                      const QString& home, const QString& fallback) {
    const QString value = environment.value(variable);
    // A relative value is invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return home + QLatin1Char('/') + fallback;
}

} // namespace

DesktopPaths::DesktopPaths(const QProcessEnvironment& environment) {
    const QString home = environment.value(QStringLiteral("HOME"));
    // An empty HOME falls back to Qt's own home lookup; the three base folders below join their
    // defaults to this cleaned home, so it must be set first.
    home_ = QDir::cleanPath(home.isEmpty() ? QDir::homePath() : home);
    dataHome_ = baseDirectory(environment, QStringLiteral("XDG_DATA_HOME"), home_,
                              QStringLiteral(".local/share"));
    cacheHome_ = baseDirectory(environment, QStringLiteral("XDG_CACHE_HOME"), home_,
                               QStringLiteral(".cache"));
    configHome_ = baseDirectory(environment, QStringLiteral("XDG_CONFIG_HOME"), home_,
                                QStringLiteral(".config"));
    const QString tmp = environment.value(QStringLiteral("TMPDIR"));
    temporary_ =
        QDir::cleanPath(tmp.isEmpty() || !QDir::isAbsolutePath(tmp) ? QStringLiteral("/tmp") : tmp);
}

QString DesktopPaths::system(const QString& absoluteSystemPath) const {
    return absoluteSystemPath;
}

} // namespace plindo::desktop
