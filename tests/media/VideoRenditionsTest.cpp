#include "media/VideoRenditions.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>
#include <vector>

using namespace plindo;
using plindo::test::twoColourPicture;

namespace {

FrameHandle picture() {
    return twoColourPicture(QSize(320, 180), Qt::red, Qt::blue);
}

TEST(VideoRenditionsTest, convertsEachFrameOncePerDistinctSizeAskedFor) {
    const struct {
        const char* name;
        std::vector<QSize> windows; // each window asks for its size
        std::vector<QSize> stopped; // then these stop asking (covered, closed)
        int conversionsPerFrame;
    } cases[] = {
        {"no window", {}, {}, 0},
        {"one window", {{640, 360}}, {}, 1},
        {"two displays of one size share one image", {{640, 360}, {640, 360}}, {}, 1},
        {"two sizes", {{640, 360}, {320, 240}}, {}, 2},
        {"three windows, two sizes", {{640, 360}, {320, 240}, {640, 360}}, {}, 2},
        {"a covered window's size costs nothing", {{640, 360}, {320, 240}}, {{320, 240}}, 1},
        {"a size still shown by another window", {{640, 360}, {640, 360}}, {{640, 360}}, 1},
    };
    for (const auto& c : cases) {
        VideoRenditions renditions;
        for (QSize size : c.windows)
            renditions.addSize(size);
        for (QSize size : c.stopped)
            renditions.removeSize(size);
        for (int frame = 1; frame <= 3; ++frame) {
            const quint64 serial = renditions.show(renditions.prepare(picture()));
            EXPECT_EQ(serial, quint64(frame)) << c.name;
            EXPECT_EQ(renditions.conversions(), frame * c.conversionsPerFrame) << c.name;
        }
        // Windows read what was made, without converting again.
        for (QSize size : c.windows) {
            const VideoRenditions::Current current = renditions.current(size);
            EXPECT_EQ(current.image.size(), size) << c.name;
            EXPECT_EQ(current.serial, 3u) << c.name;
        }
        if (c.stopped.empty()) {
            EXPECT_EQ(renditions.conversions(), 3 * c.conversionsPerFrame) << c.name;
        }
    }
}

TEST(VideoRenditionsTest, aWindowThatStartsShowingGetsTheCurrentFrameAtOnceAndOnlyOnce) {
    VideoRenditions renditions;
    EXPECT_TRUE(renditions.current(QSize(640, 360)).image.isNull()) << "nothing before a frame";
    renditions.addSize(QSize(640, 360));
    renditions.show(renditions.prepare(picture()));
    ASSERT_EQ(renditions.conversions(), 1);

    // Uncovered after the frame was made: converted on the first ask, kept for the next.
    renditions.addSize(QSize(320, 240));
    for (int ask = 0; ask < 2; ++ask) {
        const VideoRenditions::Current current = renditions.current(QSize(320, 240));
        EXPECT_EQ(current.image.size(), QSize(320, 240));
        EXPECT_EQ(current.serial, 1u);
        EXPECT_EQ(renditions.conversions(), 2);
    }
    renditions.show(renditions.prepare(picture()));
    EXPECT_EQ(renditions.conversions(), 4);
}

} // namespace
