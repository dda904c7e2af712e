#pragma once

#include "catalog/DesktopPicturesFolder.h"
#include "catalog/MobileAssetEntry.h"
#include "catalog/WallpaperScanner.h"

#include <QHash>

namespace plindo {

class AerialScanner;
class Paths;

// The system's dynamic pictures: those described by its "madesktop" files or its desktop-picture
// asset list, listed when downloaded into the dynamic folder or downloadable from the asset list.
// Named through the aerials' name table.
class DynamicPictureScanner : public WallpaperScanner {
public:
    DynamicPictureScanner(const CatalogFolders& folders, const Paths& paths,
                          const AerialScanner& aerials)
        : folders_(folders), paths_(paths), aerials_(aerials), desktopPictures_(folders) {}

    QList<SystemWallpaperItem> items() const override;

    // The system's desktop-picture asset list by asset identifier; empty when unreadable.
    QHash<QString, MobileAssetEntry> mobileAssetCatalogByID() const;

private:
    const CatalogFolders& folders_;
    const Paths& paths_;
    const AerialScanner& aerials_;
    DesktopPicturesFolder desktopPictures_;
};

} // namespace plindo
