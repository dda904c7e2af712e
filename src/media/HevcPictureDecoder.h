#pragma once

#include "media/FFmpegHandles.h"

#include <QByteArray>

namespace plindo {

// Decodes single HEVC pictures, as HEIF files hold them, with FFmpeg's decoder. Compared with
// libde265 (libheif's own choice) it needs about a third of the memory for a 12-megapixel
// picture and half the time, which is most of the cost of a downsampled HEIC decode: HEVC
// cannot decode at a reduced size, so the whole picture is always built.
class HevcPictureDecoder {
public:
    // Pictures claiming more pixels than this are refused before any is decoded.
    static constexpr long long maxPixels = 100'000'000;

    // The picture coded in `data`: NAL units with length prefixes as described by the 'hvcC'
    // record `configuration`. The
    // decoder's working tables are gone when this returns; only the picture remains. With
    // `strict`, damaged data is an error rather than a concealed picture. Nothing when it does
    // not decode. Safe on any thread.
    static FrameHandle decode(const QByteArray& configuration, QByteArray data, bool strict);
};

} // namespace plindo
