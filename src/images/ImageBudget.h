#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace plindo {

// The one place that decides what decoding a picture may cost, from its header alone and before any
// pixel is decoded. The image store, adoption and the legacy login picture all ask here, so a small
// file that claims a huge size is refused alike everywhere, while a large real picture that can be
// decoded in bounded memory is shown. Safe on any thread.
class ImageBudget {
public:
    enum class Decode {
        // Down to a display's size. Decoders that work at a reduced scale or line by line hold only
        // a
        // band of lines at a time, however large the picture.
        downsampled,
        // At the picture's full size (a full-size copy in another format): memory grows with it.
        fullSize,
    };

    // A decode that holds every pixel at once: about 400 MB of RGBA at this size.
    static constexpr qint64 wholePixelLimit = 100'000'000;
    // A downsampled decode that holds only a band of lines: memory is bounded whatever the size, so
    // this limit bounds the reading time of a hostile file rather than its memory.
    static constexpr qint64 streamedPixelLimit = 1'000'000'000;
    // The most pixels such a band (a TIFF strip or row of tiles) may hold.
    static constexpr qint64 bandPixelLimit = 16'000'000;

    struct Header {
        QSize size;
        // The libvips loader that read the header ("jpegload", "pngload", ...); empty when only
        // Qt's readers know the format.
        QByteArray loader;
        // The EXIF orientation (1 to 8; 1 is upright).
        int orientation = 1;
        // A downsampled decode holds only a band of lines: a baseline JPEG, a PNG without
        // interlacing, a TIFF in small strips or tiles.
        bool streamable = false;
    };

    // The header of `path` when a decode of the kind `decode` may go ahead; otherwise
    // `ImageDecodeError::unreadable` (missing, not a picture, no size) or `tooLarge`.
    static Result<Header> admit(const QString& path, Decode decode);
    // The rule alone: whether a picture with this header stays within the limit for `decode`.
    static bool withinLimit(const Header& header, Decode decode);
};

} // namespace plindo
