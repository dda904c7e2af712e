#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace plindo::desktop {

// Plindo's Plasma wallpaper package (`com.plindo.video`), which plays a movie on KDE's desktop and
// lock screen. `make install` and the .deb put it in the system's data folder; the binary carries
// a copy too, so that an app that is not installed system-wide (a build, a copy in the home
// folder) or one newer than the installed package still gets its own player. Plasma loads the
// first package of that id on the XDG data path, so when that one is missing or not this binary's,
// ours is written into the user's data folder, which comes first.
class PlasmaWallpaperPackage {
public:
    static inline const QString id = QStringLiteral("com.plindo.video");

    // `userDataHome` is $XDG_DATA_HOME, `systemDataDirs` $XDG_DATA_DIRS in their order.
    PlasmaWallpaperPackage(QString userDataHome, QStringList systemDataDirs);
    // The folders of this session, from the environment.
    static PlasmaWallpaperPackage forSession();

    // The package's files as this binary carries them, by path inside the package.
    static QMap<QString, QByteArray> files();

    // The package folder Plasma loads, or empty when there is none.
    QString loadedFolder() const;
    // Whether the package Plasma loads holds this binary's files.
    bool loadsOurs() const;
    // Makes the package Plasma loads this binary's, writing it into the user's data folder when it
    // is not; the folder is replaced whole, so Plasma never reads half of it. Returns the folder
    // Plasma loads. Fails with a readable text, leaving what was there.
    Result<QString> ensureInstalled() const;

    QString userFolder() const;

private:
    QStringList searchFolders() const;

    QString userDataHome_;
    QStringList systemDataDirs_;
};

} // namespace plindo::desktop
