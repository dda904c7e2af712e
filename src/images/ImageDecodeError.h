#pragma once

#include <QString>

namespace plindo {

// Why a wallpaper file gave no image.
enum class ImageDecodeError {
    // Missing, unreadable, truncated or not an image at all.
    unreadable = 1,
    // The header claims more pixels than any wallpaper needs; refused before decoding so that a
    // small file cannot make the program allocate gigabytes.
    tooLarge = 2,
};

QString errorDomain(ImageDecodeError);
QString errorDescription(ImageDecodeError error);

} // namespace plindo
