#pragma once

#include "catalog/SystemWallpaperItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

class CatalogFolders;

// The name a person reads for a file the catalog listed, where the file is the item's content
// or was made from it: the item's own file, an aerial's movie (named by its id, also when it was
// downloaded after the listing), the poster frame of that movie, or a dynamic picture's unpacked
// content. None for a file no listed item accounts for.
std::optional<QString> listedNameOf(const QList<SystemWallpaperItem>& items,
                                    const CatalogFolders& folders, const QUrl& url);

} // namespace plindo
