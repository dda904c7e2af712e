/*
 * Builds a blank limited-range BT.601 4:2:0 frame, then fills it as two colours side by side. Each
 * QColor is converted to Y, U and V once, and every plane is then filled column by column, split
 * at `split`.
 */
#include "support/TestPictures.h"

#include "support/FFmpegPictures.h"

#include <array>

namespace plindo::test {

FrameHandle twoColourPicture(QSize size, QColor left, QColor right, Rational sar, int split) {
    FrameHandle frame = blankPicture(size, AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M,
                                     AVCOL_RANGE_MPEG, AVRational{sar.num, sar.den});
    if (!frame)
        return {};
    if (split < 0)
        split = size.width() / 2;
    auto yuv = [](QColor c) {
        const double r = c.red(), g = c.green(), b = c.blue();
        // Each value is the limited-range BT.601 conversion. For white (255, 255, 255): Y = 16 +
        // 219 = 235, and U = V = 128 + 0 = 128.
        return std::array<uint8_t, 3>{uint8_t(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
                                      uint8_t(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
                                      uint8_t(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
    };
    const auto l = yuv(left), r = yuv(right);
    fillPlanes(frame.get(), [&](int plane, int x, int, int, int) {
        // Luma (plane 0) is full width, but the 4:2:0 chroma planes are half width. Chroma column
        // x therefore covers luma columns 2x and 2x+1 and is compared as 2x, which is why an even
        // split keeps the planes aligned.
        return ((plane == 0 ? x : 2 * x) < split ? l : r)[plane];
    });
    return frame;
}

} // namespace plindo::test
