#pragma once

#include "catalog/WallpaperCollection.h"

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// One catalog entry: an aerial video, a dynamic picture or a still picture. A plain value with no
// identity beyond `id`, which is unique within one listing ("static-<file name>",
// "dynamic-<asset identifier>", or the aerial's manifest id).
struct SystemWallpaperItem {
    enum class Kind { aerial, dynamic, staticImage };

    // Where content that is not on disk can be fetched from, as the system's own catalog files name
    // it.
    struct DownloadInfo {
        QUrl remoteURL;
        // True: a zip archive holding the picture; false: the video file itself.
        bool isZip = false;
        std::optional<qint64> expectedSize;

        bool operator==(const DownloadInfo&) const = default;
    };

    QString id;
    QString name;
    Kind kind = Kind::staticImage;
    WallpaperCollection collection = WallpaperCollection::more;
    std::optional<QUrl> thumbnailURL;
    std::optional<QUrl> localContentURL;
    std::optional<DownloadInfo> download;

    // True exactly when the content is on disk; `download` plays no part.
    bool isDownloaded() const { return localContentURL.has_value(); }

    bool operator==(const SystemWallpaperItem&) const = default;

    static QString rawValue(Kind kind);
    // "Aerial", "Dynamic" or "Still".
    static QString title(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);
};

} // namespace plindo

Q_DECLARE_METATYPE(plindo::SystemWallpaperItem)
