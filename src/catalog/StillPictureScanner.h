#pragma once

#include "catalog/DesktopPicturesFolder.h"
#include "catalog/WallpaperScanner.h"

namespace plindo {

class SystemInfo;

// The system's still pictures: the desktop-pictures folder, its ".wallpapers" sub-folders and the
// system's default picture, in the system's order, each with the system's thumbnail when it has
// one.
class StillPictureScanner : public WallpaperScanner {
public:
    StillPictureScanner(const CatalogFolders& folders, const SystemInfo& systemInfo)
        : folders_(folders), systemInfo_(systemInfo), desktopPictures_(folders) {}

    QList<SystemWallpaperItem> items() const override;

private:
    const CatalogFolders& folders_;
    const SystemInfo& systemInfo_;
    DesktopPicturesFolder desktopPictures_;
};

} // namespace plindo
