#pragma once

#include <QHash>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace plindo {

// Where one desktop picture of the system's asset list can be downloaded from.
struct MobileAssetEntry {
    QUrl remoteURL;
    std::optional<qint64> size;

    bool operator==(const MobileAssetEntry&) const = default;

    // The entries of a parsed asset list, by "DesktopPictureID"; empty unless the top level is a
    // dictionary whose "Assets" is an array of dictionaries. Later duplicates replace earlier ones.
    static QHash<QString, MobileAssetEntry> catalogFromPropertyList(const QVariant& assetList);
};

} // namespace plindo
