#pragma once

#include "catalog/WallpaperScanner.h"

#include <QStringList>

namespace plindo {

// The still pictures a Linux system has installed, under each share root (laid out like
// "/usr/share"), grouped into named collections by where they come from:
// - each GNOME background list ("gnome-background-properties/*.xml") is a collection titled after
//   its file; a light/dark pair is one entry showing the light picture;
// - each KDE-style package ("wallpapers/<Name>/") is one entry, in a collection of its name,
// showing
//   the best size of "contents/images/";
// - the other pictures below "backgrounds/" form one collection per sub-folder (the pictures at its
//   top, "Backgrounds"), named after their files.
// Collections come in title order. Broken lists and metadata, unreadable files, missing folders
// and folder loops contribute nothing; nothing is ever reported.
class InstalledStillsScanner : public WallpaperScanner {
public:
    explicit InstalledStillsScanner(QStringList shareRoots) : shareRoots_(std::move(shareRoots)) {}

    QList<SystemWallpaperItem> items() const override;

    static bool isPicture(const QString& fileName);
    // A file or folder name made readable: "-" and "_" become blanks, runs of blanks collapse, and
    // each word starts with a capital ("xfce-blue" gives "Xfce Blue").
    static QString readableName(const QString& text);

private:
    QStringList shareRoots_;
};

} // namespace plindo
