/*
 * Checks coverRect, which scales an image to fill the bounds with its shape kept, centres it, and
 * lets the overflowing axis run past the bounds.
 */
#include "platform/CoverGeometry.h"

#include <gtest/gtest.h>

using plindo::coverRect;

namespace {

struct Case {
    QSizeF image;
    QSizeF bounds;
    QRectF expected;
};

TEST(CoverGeometryTest, fillsTheBoundsCentredAndCropsOneAxis) {
    // 1000×500 into 1920×1080 scales by the larger of 1.92 and 2.16, giving 2160×1080. It is
    // centred at x = (1920 − 2160) / 2 = −120.
    const Case cases[] = {
        {{1000, 500}, {1920, 1080}, {-120, 0, 2160, 1080}},  // wider than the view: sides cropped
        {{500, 1000}, {1920, 1080}, {0, -1380, 1920, 3840}}, // taller: top and bottom cropped
        {{1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},    // same shape and size
        {{960, 540}, {1920, 1080}, {0, 0, 1920, 1080}},      // same shape, enlarged
        {{4000, 3000}, {1280, 720}, {0, -120, 1280, 960}},   // larger: reduced, then cropped
    };
    for (const Case& c : cases) {
        const QRectF got = coverRect(c.image, c.bounds);
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9);
    }
}

// A zero or negative side in the image, or an empty view, gives an empty rectangle.
TEST(CoverGeometryTest, nothingToDrawForAnEmptyImageOrView) {
    EXPECT_TRUE(coverRect({0, 0}, {1920, 1080}).isEmpty());
    EXPECT_TRUE(coverRect({0, 500}, {1920, 1080}).isEmpty());
    EXPECT_TRUE(coverRect({-10, 500}, {1920, 1080}).isEmpty());
    EXPECT_TRUE(coverRect({1000, 500}, {0, 0}).isEmpty());
}

} // namespace
