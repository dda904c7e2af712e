#pragma once

#include "media/FFmpegHandles.h"
#include "media/Rational.h"

#include <QColor>
#include <QSize>
#include <cstdlib>

namespace plindo::test {

// A decoded 4:2:0 picture as a video decoder hands it out: `left` left of column `split` (even;
// the middle when negative), `right` from there on, in limited-range BT.601, with pixel aspect
// `sar`. Built in the plindo_testpictures library, so a test that shows frames needs no FFmpeg
// header.
FrameHandle twoColourPicture(QSize size, QColor left, QColor right, Rational sar = {1, 1},
                             int split = -1);

// Whether `color` is within `tolerance` levels of `expected` on every channel (colour conversion
// from limited-range pictures rounds).
inline bool closeTo(QColor color, QColor expected, int tolerance = 8) {
    return std::abs(color.red() - expected.red()) <= tolerance &&
           std::abs(color.green() - expected.green()) <= tolerance &&
           std::abs(color.blue() - expected.blue()) <= tolerance;
}

} // namespace plindo::test
