#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace plindo {

// A KDE-style wallpaper package ("wallpapers/<Name>/"): "metadata.json" names it, and
// "contents/images/" holds the same picture in several sizes, each file named "<width>x<height>".
class WallpaperPackage {
public:
    // Larger metadata files are refused rather than parsed.
    static constexpr qint64 maximumMetadataSize = 1024 * 1024;

    // The untranslated "KPlugin"/"Name" of the metadata, trimmed; none when the bytes are not a
    // JSON object or the name is missing, empty or not a string.
    static std::optional<QString> nameFromMetadata(const QByteArray& json);

    // The file of `fileNames` to show: the largest landscape size, else the largest size, else the
    // first name in order when none is named by its size. Empty for an empty list.
    static QString bestImage(const QStringList& fileNames);
};

} // namespace plindo
