#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace plindo {

// The one way a picture is decoded to be shown, whoever shows it: the canvas's image store, the
// window's previews, and the desktops that draw a picture themselves. Safe on any thread.
class ImageDecoder {
public:
    // Decodes `path` so that its longer side is at most `maxPixelSize` (never enlarged), with the
    // file's orientation applied, as RGB32 or ARGB32 in sRGB. Refuses what `ImageBudget` refuses
    // for a downsampled decode. Falls back to a full-size load for files the downsampling decoders
    // cannot open or cannot shrink. Synchronous.
    static Result<QImage> decode(const QString& path, int maxPixelSize);
    // `decode` at the smallest size from which the cover rule fills `size` without enlarging the
    // picture (its full size when it is smaller than that).
    static Result<QImage> decodeToCover(const QString& path, QSize size);
};

} // namespace plindo
