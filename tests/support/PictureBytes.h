#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace plindo::test {

// Picture files built byte by byte, for the shapes a decoder must refuse or survive.
struct PictureBytes {
    // A PNG claiming `width` × `height` RGB pixels whose data stream holds only a few rows of
    // zeros: small on disk, huge in memory (a decompression bomb).
    static QByteArray pngClaiming(quint32 width, quint32 height, bool interlaced = false);
    // A real 64 × 48 JPEG whose frame header is rewritten to claim `width` × `height`; the coded
    // data ends long before that many pixels. `progressive` makes it a multi-scan JPEG.
    static QByteArray jpegClaiming(quint16 width, quint16 height, bool progressive = false);
    // `jpeg` with an EXIF segment giving `orientation` (1 to 8) inserted after its start marker.
    static QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation);
    // Runs the vips tool with `arguments`; false when it is missing or fails.
    static bool vips(const QStringList& arguments);
    // A `size` picture written with the vips tool to `path` (format by its suffix, options in
    // brackets allowed), left half `left` and right half `right` as "r g b"; false when the vips
    // tool is missing or fails. libvips streams it, so even a huge picture costs little memory.
    static bool halves(const QString& path, QSize size, const QString& left, const QString& right);
};

} // namespace plindo::test
