/*
 * Checks how VideoRenditions turns each prepared frame into images for the window sizes registered
 * with addSize, and counts the work through conversions(). A frame is prepared, then show() gives
 * it the next serial, starting at 1. renderInto and current hand out the image for a size,
 * converting once per distinct size and reusing the result. Going by these cases, a size shared by
 * several windows is converted ahead in show, while a size shown by one window is converted only
 * when it is painted.
 */
#include "media/VideoRenditions.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>
#include <vector>

using namespace plindo;
using plindo::test::closeTo;
using plindo::test::twoColourPicture;

namespace {

// A 320×180 picture whose top-left reads red and bottom-right reads blue, as the checks below
// expect. It differs in size from every window, so each one needs a scaled image.
FrameHandle picture() {
    return twoColourPicture(QSize(320, 180), Qt::red, Qt::blue);
}

TEST(VideoRenditionsTest, convertsEachFrameOncePerDistinctSizeShown) {
    const struct {
        const char* name;
        std::vector<QSize> windows; // each window asks for its size and paints every frame
        int covered;                // windows, from the last, that stop asking and painting
        int aheadPerFrame;          // conversions made ahead, for sizes several windows share
        int perFrame;               // conversions in all, ahead and while painting
    } cases[] = {
        {"no window", {}, 0, 0, 0},
        {"one window", {{640, 360}}, 0, 0, 1},
        {"two displays of one size share one image", {{640, 360}, {640, 360}}, 0, 1, 1},
        {"two sizes", {{640, 360}, {320, 240}}, 0, 0, 2},
        {"three windows, two sizes", {{640, 360}, {320, 240}, {640, 360}}, 0, 1, 2},
        {"a covered window's size costs nothing", {{640, 360}, {320, 240}}, 1, 0, 1},
        {"a size still shown by another window", {{640, 360}, {640, 360}}, 1, 0, 1},
    };
    for (const auto& c : cases) {
        VideoRenditions renditions;
        for (QSize size : c.windows)
            renditions.addSize(size);
        // Covered windows are taken from the end. With two windows and `covered` 1, `shown` is 1
        // and only the second size is removed.
        const size_t shown = c.windows.size() - size_t(c.covered);
        // removeSize drops one registration, not the size. In "a size still shown by another
        // window" the remaining 640×360 still counts, but as a single window it is no longer
        // converted ahead.
        for (size_t i = shown; i < c.windows.size(); ++i)
            renditions.removeSize(c.windows[i]);
        // One RGB32 buffer per shown window, standing for what that window paints into.
        std::vector<QImage> buffers;
        for (size_t i = 0; i < shown; ++i)
            buffers.emplace_back(c.windows[i], QImage::Format_RGB32);

        for (int frame = 1; frame <= 3; ++frame) {
            const int before = renditions.conversions();
            // In "three windows, two sizes", show converts the 640×360 shared by two windows
            // ahead, giving 1. Painting the 320×240 buffer adds one more, giving 2. The second
            // 640×360 buffer copies the image already made.
            const quint64 serial = renditions.show(renditions.prepare(picture()));
            EXPECT_EQ(serial, quint64(frame)) << c.name;
            EXPECT_EQ(renditions.conversions() - before, c.aheadPerFrame) << c.name;
            for (QImage& buffer : buffers) {
                buffer.fill(Qt::black);
                EXPECT_EQ(renditions.renderInto(buffer), serial) << c.name;
                EXPECT_TRUE(closeTo(buffer.pixelColor(0, 0), Qt::red)) << c.name;
                const QPoint right(buffer.width() - 1, buffer.height() - 1);
                EXPECT_TRUE(closeTo(buffer.pixelColor(right), Qt::blue)) << c.name;
            }
            EXPECT_EQ(renditions.conversions() - before, c.perFrame) << c.name;
        }
    }
}

TEST(VideoRenditionsTest, aWindowThatStartsShowingGetsTheCurrentFrameAtOnce) {
    VideoRenditions renditions;
    QImage buffer(QSize(320, 240), QImage::Format_RGB32);
    // Before any frame, current gives a null image, and both renderInto and serial() report 0.
    EXPECT_TRUE(renditions.current(QSize(640, 360)).image.isNull()) << "nothing before a frame";
    EXPECT_EQ(renditions.renderInto(buffer), 0u);
    EXPECT_EQ(renditions.serial(), 0u);
    renditions.addSize(QSize(640, 360));
    renditions.addSize(QSize(640, 360));
    renditions.show(renditions.prepare(picture()));
    ASSERT_EQ(renditions.conversions(), 1);

    // Uncovered after the frame was made: the current frame, converted on the first ask and kept
    // for the next.
    renditions.addSize(QSize(320, 240));
    // Both asks see 2 conversions, so the first ask converts and the second reuses the image.
    for (int ask = 0; ask < 2; ++ask) {
        const VideoRenditions::Current current = renditions.current(QSize(320, 240));
        EXPECT_EQ(current.image.size(), QSize(320, 240));
        EXPECT_EQ(current.serial, 1u);
        EXPECT_EQ(renditions.conversions(), 2);
    }
    EXPECT_EQ(renditions.renderInto(buffer), 1u) << "copied from the image already made";
    EXPECT_EQ(renditions.conversions(), 2);

    // Same size as the 320×240 image, so only its Grayscale8 format sets it apart from the RGB32
    // buffers that renderInto fills.
    QImage eightBits(QSize(320, 240), QImage::Format_Grayscale8);
    EXPECT_EQ(renditions.renderInto(eightBits), 0u) << "a buffer that does not fit is left alone";
}

} // namespace
