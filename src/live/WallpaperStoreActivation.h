#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace plindo {

// The wallpaper agent's store ("Index.plist", a binary property list) rewritten so that the aerial
// with a given asset ID is the choice for the system default, for all spaces and displays, for
// every display already listed and for every space's default and displays. Everything else in the
// store is kept as found. Pure: no file access, so tests and the fuzzer can feed it any bytes.
class WallpaperStoreActivation {
public:
    static constexpr const char* aerialsProvider = "com.apple.wallpaper.choice.aerials";

    // The binary property list of the dictionary {"assetID": assetID}, or nothing if it can't be
    // serialized.
    static std::optional<QByteArray> configuration(const QString& assetID);

    // `existingStore` is the store file's bytes (empty when there is none; unreadable or
    // non-dictionary contents count as an empty store). The result is the new store as a binary
    // property list, or nothing when serialization fails. `now` stamps "LastSet" and "LastUse".
    static std::optional<QByteArray> activated(const QByteArray& existingStore,
                                               const QString& assetID, const QDateTime& now);

    // The asset ID an activation entry selects, read as the agent reads it: the first choice of the
    // "SystemDefault" entry whose provider is the aerials provider, its "Configuration" data
    // decoded. Nothing for any other shape.
    static std::optional<QString> activeAssetID(const QByteArray& store);
};

} // namespace plindo
