#pragma once

#include "platform/Paths.h"

#include <QProcessEnvironment>

namespace plindo::desktop {

// Places on a Linux desktop, after the XDG base directories. System paths are the paths
// themselves; the macOS-only ones among them (the system's wallpaper folders, its tools) simply do
// not exist here, so what reads them finds nothing. The app keeps its own data under
// "$XDG_DATA_HOME/Plindo" (the application-support folder is $XDG_DATA_HOME), caches under
// "$XDG_CACHE_HOME/Plindo" and settings under "$XDG_CONFIG_HOME/Plindo"; an unset or relative
// variable means its default under the home folder.
class DesktopPaths : public Paths {
public:
    explicit DesktopPaths(const QProcessEnvironment& environment);

    QString system(const QString& absoluteSystemPath) const override;
    QString homeDirectory() const override { return home_; }
    QString applicationSupportDirectory() const override { return dataHome_; }
    QString temporaryDirectory() const override { return temporary_; }

    QString cacheDirectory() const { return cacheHome_ + QStringLiteral("/Plindo"); }
    QString settingsDirectory() const { return configHome_ + QStringLiteral("/Plindo"); }
    // $XDG_CONFIG_HOME itself, where the session's autostart entries live.
    QString configHome() const { return configHome_; }

private:
    QString home_;
    QString dataHome_;
    QString cacheHome_;
    QString configHome_;
    QString temporary_;
};

} // namespace plindo::desktop
