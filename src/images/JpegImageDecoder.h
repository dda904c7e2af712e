#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QString>
#include <optional>

namespace plindo {

// Downsampled decoding of JPEG pictures straight through libjpeg: the largest of its scaled
// decodes (1/8 to 8/8) that still covers the target, read line by line into the image's own
// memory layout, then one area-averaging resize for the rest. Memory stays near the scaled
// picture's size however large the file, and no time goes to band shuffling or a second
// colour conversion.
class JpegImageDecoder {
public:
    // The JPEG at `path`, its longer side at most `maxPixelSize` (never enlarged), turned upright
    // by `orientation` (EXIF, 1 to 8), as RGB32 in sRGB; `ImageDecodeError::unreadable` when the
    // file is damaged or cut short. Nothing when it is not a JPEG this decoder reads (only
    // YCbCr and greyscale pictures are; CMYK and the rest are libvips' to decode). Synchronous;
    // safe on any thread.
    static std::optional<Result<QImage>> decode(const QString& path, int maxPixelSize,
                                                int orientation);

    // The scale libjpeg decodes at, in eighths (1 to 8), for a picture whose longer side is
    // `longSide`: the smallest whose result still has a longer side of at least `maxPixelSize`.
    static int scaleEighths(int longSide, int maxPixelSize);
};

} // namespace plindo
