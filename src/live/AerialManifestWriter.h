#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace plindo {

// The wallpaper agent's aerial manifest ("entries.json") as Plindo reads and rewrites it: only the
// "categories" and "assets" members are touched, every other member is kept. Pure: works on bytes,
// so tests and the fuzzer can feed it anything.
class AerialManifestWriter {
public:
    static constexpr const char* categoryID = "KA000000-0000-4000-8000-000000000001";
    static constexpr const char* subcategoryID = "KA000000-0000-4000-8000-000000000002";
    // A larger manifest counts as unreadable.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    // What one registration puts into the manifest. URLs are file-system paths; they are written as
    // percent-encoded "file://" URLs.
    struct Asset {
        QString assetID;
        QString videoPath;
        QString thumbnailPath;
        QString name;
    };

    // The manifest with Plindo's category replaced in place (or appended), every asset that lists
    // Plindo's category removed and the new asset appended. Unreadable bytes or a top level that is
    // not an object start from {"version": 1, "categories": [], "assets": []}. Pretty-printed, keys
    // sorted. Nothing when the result can't be serialized.
    static std::optional<QByteArray> inserted(const QByteArray& existing, const Asset& asset);

    // Whether "assets" is an array of objects one of which has a string "id" equal to `assetID`
    // ignoring case. False for any other shape.
    static bool containsAsset(const QByteArray& manifest, const QString& assetID);

    // The installed video of the asset `assetID` (matched ignoring case), as the agent finds it:
    // the local path of its "url-4K-SDR-240FPS" file URL. Nothing for any other shape.
    static std::optional<QString> videoPath(const QByteArray& manifest, const QString& assetID);

    // A file path as the absolute text of its file URL: "file://" and the percent-encoded path.
    static QString fileURLText(const QString& path);

    static QJsonObject categoryObject(const Asset& asset);
    static QJsonObject subcategoryObject(const Asset& asset);
    static QJsonObject assetObject(const Asset& asset);
};

} // namespace plindo
