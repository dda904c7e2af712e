#pragma once

#include "catalog/CatalogFolders.h"
#include "catalog/WallpaperScanner.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace plindo {

class SystemInfo;

// The aerials of an aerial manifest ("entries.json" with its name bundle), named in the user's
// language, each with its thumbnail and, when on disk, its video (downloaded by the program or
// installed by the wallpaper agent). The program's own aerial category is never listed.
class AerialScanner : public WallpaperScanner {
public:
    // Reads the first of the wallpaper agent's manifest folders that holds a manifest.
    AerialScanner(const CatalogFolders& folders, const SystemInfo& systemInfo);
    // Reads the first of `manifestFolders` that holds a manifest (a fetched copy of a remote one).
    AerialScanner(const CatalogFolders& folders, const SystemInfo& systemInfo,
                  QStringList manifestFolders);

    QList<SystemWallpaperItem> items() const override;

    std::optional<QString> aerialManifestDirectory() const;
    std::optional<QUrl> aerialThumbnail(const QString& id) const;
    // Name key to display text in the user's language (with fallbacks); empty when unusable.
    QHash<QString, QString> localizedAerialNames() const;

private:
    const CatalogFolders& folders_;
    const SystemInfo& systemInfo_;
    QStringList manifestFolders_;
};

} // namespace plindo
