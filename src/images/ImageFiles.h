#pragma once

#include <QByteArray>
#include <QString>

namespace plindo {

// Quick questions about image files on disk, answered from their contents rather than their names.
// Formats Qt cannot read (HEIC) are handed to libvips. What a picture may cost is `ImageBudget`'s
// to decide. Safe on any thread.
class ImageFiles {
public:
    // Whether the file is readable and its header describes an image of a known format with a size
    // that the image store would show. The pixels are not decoded, so a file cut short after its
    // header still counts.
    static bool isImage(const QString& path);
    // The whole image encoded as PNG, or empty when it cannot be decoded or encoded, or is too
    // large to decode whole.
    static QByteArray pngData(const QString& path);
};

} // namespace plindo
