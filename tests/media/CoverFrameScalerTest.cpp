/*
 * Checks CoverFrameScaler's default output against the cover rule from CoverGeometry. A two-colour
 * test picture is scaled to a target size, and probes at the corners and on either side of the
 * expected colour boundary must show the right colour. Further tests check that an empty target
 * gives a null image, and that a scaled image the caller still holds is never reused as the buffer
 * for the next scale.
 */
#include "media/CoverFrameScaler.h"

#include "platform/CoverGeometry.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using namespace plindo;
using plindo::test::closeTo;
using plindo::test::twoColourPicture;

namespace {

TEST(CoverFrameScalerTest, fillsTheSizeByTheCoverRuleInOnePass) {
    // Red left of three eighths of the width, blue after: the boundary lands where the cover rule
    // puts that column (a stretched or uncropped picture would put it elsewhere), and every
    // corner shows the picture, never black.
    const struct {
        const char* name;
        QSize picture;
        Rational pixelAspect;
        QSize size;
    } cases[] = {
        {"same size: converted only", {640, 360}, {1, 1}, {640, 360}},
        {"smaller, same aspect", {1280, 720}, {1, 1}, {640, 360}},
        {"wider picture: sides cropped", {1000, 500}, {1, 1}, {480, 480}},
        {"taller picture: top and bottom cropped", {400, 600}, {1, 1}, {640, 360}},
        {"enlarged", {160, 90}, {1, 1}, {1280, 720}},
        {"anamorphic pixels: shown 1024 wide, sides cropped", {720, 576}, {64, 45}, {768, 576}},
    };
    for (const auto& c : cases) {
        CoverFrameScaler scaler;
        // Three eighths of the width, rounded down to an even column, so 1000 gives 375 and then
        // 374.
        const int split = c.picture.width() * 3 / 8 / 2 * 2;
        const FrameHandle frame =
            twoColourPicture(c.picture, Qt::red, Qt::blue, c.pixelAspect, split);
        ASSERT_TRUE(frame) << c.name;
        const QImage image = scaler.scale(frame.get(), c.size);
        ASSERT_EQ(image.size(), c.size) << c.name;
        ASSERT_EQ(image.format(), QImage::Format_RGB32) << c.name;

        // For the anamorphic case, 720 × 64 / 45 gives a shown width of 1024.
        const double aspect = double(c.pixelAspect.num) / c.pixelAspect.den;
        const QSizeF shown(c.picture.width() * aspect, c.picture.height());
        const QRectF drawn = coverRect(shown, QSizeF(c.size));
        // This is output pixels per stored source column. The boundary is the split column mapped
        // through the drawn rectangle's offset and this scale.
        const double scale = drawn.width() / c.picture.width();
        const int boundary = int(drawn.x() + split * scale);
        // The scaler blends over a few source pixels (chroma is at half resolution).
        const int margin = int(std::ceil(4 * std::max(1.0, scale))) + 2;
        const int w = c.size.width(), h = c.size.height();
        const struct {
            QPoint at;
            QColor color;
        } probes[] = {
            {{0, 0}, Qt::red},
            {{0, h - 1}, Qt::red},
            {{boundary - margin, h / 2}, Qt::red},
            {{boundary + margin, h / 2}, Qt::blue},
            {{w - 1, 0}, Qt::blue},
            {{w - 1, h - 1}, Qt::blue},
        };
        for (const auto& p : probes) {
            EXPECT_TRUE(closeTo(image.pixelColor(p.at), p.color))
                << c.name << " at " << p.at.x() << "," << p.at.y() << ": "
                << image.pixelColor(p.at).name().toStdString();
        }
    }
}

// A zero width or an invalid size must give a null image rather than a scaled one.
TEST(CoverFrameScalerTest, anEmptySizeGivesNoImage) {
    CoverFrameScaler scaler;
    const FrameHandle frame = twoColourPicture(QSize(64, 64), Qt::red, Qt::blue);
    EXPECT_TRUE(scaler.scale(frame.get(), QSize(0, 100)).isNull());
    EXPECT_TRUE(scaler.scale(frame.get(), QSize()).isNull());
}

// While held shares its pixel buffer, each of six later scales must write to different memory.
// Held must still show red afterwards.
TEST(CoverFrameScalerTest, reusesABufferOnlyOnceNobodyHoldsIt) {
    CoverFrameScaler scaler;
    const FrameHandle red = twoColourPicture(QSize(64, 64), Qt::red, Qt::red);
    const FrameHandle blue = twoColourPicture(QSize(64, 64), Qt::blue, Qt::blue);
    const QImage held = scaler.scale(red.get(), QSize(32, 32));
    const uchar* heldBits = held.constBits();
    for (int i = 0; i < 6; ++i) {
        const QImage next = scaler.scale(blue.get(), QSize(32, 32));
        EXPECT_NE(next.constBits(), heldBits);
    }
    EXPECT_TRUE(closeTo(held.pixelColor(5, 5), Qt::red)) << "a held image is never written over";
}

} // namespace
