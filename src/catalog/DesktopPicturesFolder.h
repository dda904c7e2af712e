#pragma once

#include "catalog/CatalogFolders.h"

#include <QStringList>
#include <QUrl>
#include <optional>

namespace plindo {

// What the system's desktop-pictures folder says about its pictures besides the files themselves:
// their display order and their thumbnails. Shared by the stills and the dynamic pictures.
class DesktopPicturesFolder {
public:
    explicit DesktopPicturesFolder(const CatalogFolders& folders) : folders_(folders) {}

    // The system's thumbnail of a picture (".thumbnails/<name>.heic") when it exists.
    std::optional<QUrl> stillThumbnail(const QString& name) const;
    // Names listed in the system's order list first (in its order), then the rest in Finder order.
    QStringList orderedByAppleListing(const QStringList& names) const;

private:
    const CatalogFolders& folders_;
};

} // namespace plindo
