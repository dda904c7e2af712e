#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QString>
#include <optional>

namespace plindo {

// Downsampled decoding of HEIF pictures that never holds a full-size RGB copy: the decoded
// luma and chroma planes go through one resampling pass straight to the target size. (libheif
// turns every decoded picture into full-size planar RGB before handing it out, which for a
// 12-megapixel photo is 36 MB on top of the 18 MB of planes.)
class HeifImageDecoder {
public:
    // The primary picture of the HEIF file at `path`, its longer side at most `maxPixelSize`
    // (never enlarged), with the file's rotation and mirroring applied, as RGB32 in sRGB (ARGB32,
    // not premultiplied, when the file holds its transparency in an auxiliary alpha picture);
    // `ImageDecodeError::unreadable` when its coded data is damaged. Nothing when the file is
    // not one this decoder reads (see `HeifContainer`), which is then libheif's to decode.
    // Synchronous; safe on any thread.
    static std::optional<Result<QImage>> decode(const QString& path, int maxPixelSize);

    // Files larger than this are left to libheif rather than read into memory whole.
    static constexpr qint64 maxFileSize = qint64(256) * 1024 * 1024;
};

} // namespace plindo
