#pragma once

#include "live/AerialFolders.h"

#include <QString>
#include <optional>

namespace plindo {

class Paths;

// Where the system wallpaper agent keeps what the live lock screen writes, as real file-system
// paths, the file names of an asset inside them, and how a chosen video's path relates to them.
// Threads: immutable once made; any thread.
class AerialPlaces {
public:
    AerialPlaces(const Paths& paths, const AerialFolders& folders);

    QString aerialsRoot() const { return aerialsRoot_; }
    QString aerialVideoFolder() const { return aerialsRoot_ + QStringLiteral("/videos"); }
    QString aerialThumbnailFolder() const { return aerialsRoot_ + QStringLiteral("/thumbnails"); }
    QString aerialManifestPath() const {
        return aerialsRoot_ + QStringLiteral("/manifest/entries.json");
    }
    QString storePath() const { return storePath_; }
    QString aerialCacheFolder() const { return aerialCacheFolder_; }
    QString idleAssetFolder() const { return idleAssetFolder_; }
    QString downloadedAerialsFolder() const { return folders_.downloadedAerials; }

    // An asset's installed copy (aerial video folder / ID + ".mov"), its thumbnail (aerial
    // thumbnail folder / ID + ".png") and its download (downloaded-aerials folder / ID + ".mov").
    QString aerialVideo(const QString& assetID) const;
    QString aerialThumbnail(const QString& assetID) const;
    QString downloadedAerial(const QString& assetID) const;

    // The standardized path when `path` lies in the agent's aerial video folder (plain text prefix
    // test), else nothing.
    std::optional<QString> systemAerialURL(const QString& path) const;
    // Whether the path lies in the aerial video folder, the system's aerial videos, the
    // downloaded-aerials folder or the system idle-asset folder.
    bool isAppleAerial(const QString& path) const;

    // The file stem upper-cased when it is a UUID, else a fresh upper-case UUID.
    static QString aerialAssetID(const QString& path);
    // A fresh asset ID: a random UUID, upper-case, without braces.
    static QString freshAssetID();
    // Whether `text` is a UUID in its plain 8-4-4-4-12 form (either case).
    static bool isUuid(const QString& text);

private:
    AerialFolders folders_;
    QString aerialsRoot_;
    QString storePath_;
    QString aerialCacheFolder_;
    QString idleAssetFolder_;
};

} // namespace plindo
