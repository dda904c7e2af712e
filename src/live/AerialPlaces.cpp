/*
 * Builds the wallpaper agent's folders once, in the constructor, from Paths. Every asset file path
 * is then derived from those fixed strings plus an asset ID. Path checks standardize both sides
 * with QDir::cleanPath and compare by text prefix. The static helpers parse and create the
 * upper-case UUIDs used as asset IDs.
 */
#include "live/AerialPlaces.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace plindo {

namespace {

QString standardized(const QString& path) {
    return QDir::cleanPath(path);
}

// The UUID a text names in its plain 8-4-4-4-12 form (either case), else nothing.
std::optional<QUuid> parseUuid(const QString& text) {
    // The plain form is exactly 36 characters. This length check turns away the braced "{…}" text
    // that QUuid::fromString would also accept.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // fromString returns the null UUID for text it can't parse. A null result therefore counts as
    // failure unless the text is itself the null UUID's spelling.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

} // namespace

AerialPlaces::AerialPlaces(const Paths& paths, const AerialFolders& folders)
    : folders_(folders),
      aerialsRoot_(
          paths.home(QStringLiteral("Library/Application Support/com.apple.wallpaper/aerials"))),
      storePath_(paths.home(
          QStringLiteral("Library/Application Support/com.apple.wallpaper/Store/Index.plist"))),
      aerialCacheFolder_(paths.home(QStringLiteral(
          "Library/Containers/com.apple.wallpaper.agent/Data/Library/Caches/"
          "com.apple.wallpaper.caches/extension-com.apple.wallpaper.extension.aerials"))),
      idleAssetFolder_(
          paths.system(QStringLiteral("/Library/Application Support/com.apple.idleassetsd"))) {}

QString AerialPlaces::aerialVideo(const QString& assetID) const {
    return aerialVideoFolder() + QLatin1Char('/') + assetID + QStringLiteral(".mov");
}

QString AerialPlaces::aerialThumbnail(const QString& assetID) const {
    return aerialThumbnailFolder() + QLatin1Char('/') + assetID + QStringLiteral(".png");
}

QString AerialPlaces::downloadedAerial(const QString& assetID) const {
    return folders_.downloadedAerials + QLatin1Char('/') + assetID + QStringLiteral(".mov");
}

std::optional<QString> AerialPlaces::systemAerialURL(const QString& path) const {
    const QString candidate = standardized(path);
    if (candidate.startsWith(standardized(aerialVideoFolder())))
        return candidate;
    return std::nullopt;
}

bool AerialPlaces::isAppleAerial(const QString& path) const {
    const QString candidate = standardized(path);
    for (const QString& folder : {aerialVideoFolder(), folders_.systemAerialVideos,
                                  folders_.downloadedAerials, idleAssetFolder_}) {
        // An empty folder is skipped because cleanPath of "" is "", and every path starts with it;
        // otherwise any path would count as an Apple aerial.
        if (!folder.isEmpty() && candidate.startsWith(standardized(folder)))
            return true;
    }
    return false;
}

QString AerialPlaces::aerialAssetID(const QString& path) {
    // completeBaseName drops only the last suffix, so "3f2a9c10-5b7d-4e21-9a6c-0d4b8e1f2a37.mov"
    // gives "3F2A9C10-5B7D-4E21-9A6C-0D4B8E1F2A37". A file named "clip.mov" gets a new random ID
    // on every call.
    const std::optional<QUuid> uuid = parseUuid(QFileInfo(path).completeBaseName());
    if (!uuid)
        return freshAssetID();
    return uuid->toString(QUuid::WithoutBraces).toUpper();
}

QString AerialPlaces::freshAssetID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool AerialPlaces::isUuid(const QString& text) {
    return parseUuid(text).has_value();
}

} // namespace plindo
