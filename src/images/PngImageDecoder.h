#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QString>
#include <optional>

namespace plindo {

// Downsampled decoding of PNG pictures that holds a few rows rather than the picture: rows are
// read one at a time through libpng and summed into boxes of a whole-number size, then one
// area-averaging resize does the rest. (libvips' thumbnailer keeps hundreds of full-width rows
// in flight: 90 MB for a 16000-pixel-wide panorama.)
class PngImageDecoder {
public:
    // The PNG at `path`, its longer side at most `maxPixelSize` (never enlarged), as RGB32, or
    // ARGB32 when it has transparency, 8 bits per channel; `ImageDecodeError::unreadable` when
    // the file is damaged or cut short. Nothing when it is not a PNG this decoder reads (an
    // interlaced PNG must be held whole and is libvips' to decode). Synchronous; safe on any
    // thread.
    static std::optional<Result<QImage>> decode(const QString& path, int maxPixelSize);

    // The box size for a picture whose longer side is `longSide`: the largest whole number that
    // still leaves a longer side of at least `maxPixelSize`.
    static int boxSize(int longSide, int maxPixelSize);
};

} // namespace plindo
