#pragma once

#include <QString>

namespace plindo {

class Paths;

// The program's own folders below the application-support folder, and the system's and the
// wallpaper agent's folders the catalog reads. Every folder is a real file-system path (system
// locations resolved through `Paths`); the program's own are recomputed on each call. Holds no
// state of its own, so it may be used from any thread.
class CatalogFolders {
public:
    explicit CatalogFolders(const Paths& paths) : paths_(paths) {}

    // The program's own folders.
    QString appSupportDirectory() const;
    QString aerialsDirectory() const; // downloaded aerial videos, "<id>.mov"
    QString dynamicDirectory() const; // one sub-folder per downloaded dynamic picture
    QString postersDirectory() const; // poster frames of videos
    QString dropsDirectory() const;   // files dropped on the main window
    // The system's and the wallpaper agent's folders.
    QString desktopPicturesDirectory() const;
    QString systemWallpapersDirectory() const;
    QString legacyAerialResourcesDirectory() const;
    QString appleAerialsDirectory() const;
    QString appleAerialVideosDirectory() const;

    // Creates the application-support folder with "Aerials", "Dynamic" and "Posters" (not "Drops");
    // failures are ignored.
    void makeDirectories() const;

    // A file-name-safe form of a display name: each of / \ : ? % * | " < > becomes "-", blanks
    // and tabs are trimmed, and an empty result becomes "wallpaper".
    static QString sanitized(const QString& name);

private:
    const Paths& paths_;
};

} // namespace plindo
