/*
 * Tests VideoFrameGrabber against a ten-frame, 64-pixel-square movie that TestMovie writes into a
 * fresh temporary folder for each test. grab takes a file, a callback that turns the movie's
 * duration into the second to show (or refuses by returning nothing), and bounds the image must
 * fit in. decodesAFrame only checks that one frame can be read. The tests cover scaling, the
 * callback contract and which names are opened as local files.
 */
#include "media/VideoFrameGrabber.h"

#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

class VideoFrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(TestMovie::write(movie, TestMovie::Options{.side = 64, .frames = 10}));
    }
    // Builds a FrameTime that ignores the duration it is passed and always asks for `seconds`.
    static VideoFrameGrabber::FrameTime at(double seconds) {
        return [seconds](double) -> std::optional<double> { return seconds; };
    }

    QTemporaryDir dir;
    // Members are initialised in declaration order, so `dir` exists before its path is taken here;
    // `movie` must stay declared after `dir`.
    const QString movie = dir.filePath(QStringLiteral("clip.mp4"));
};

TEST_F(VideoFrameGrabberTest, ScalesDownToFitButNeverUp) {
    struct Case {
        double seconds;
        QSize bounds;
        QSize expected;
    };
    // The 64×64 frame fits 32×48 at 32×32, because the narrower bound limits it and the shape is
    // kept. 1920×1080 would enlarge it, so it stays 64×64. 100×16 gives 16×16. Sixty seconds is
    // past the end of the one-second movie, yet an image still comes back.
    for (const Case& c :
         {Case{0.0, QSize(32, 48), QSize(32, 32)}, Case{0.5, QSize(1920, 1080), QSize(64, 64)},
          Case{60.0, QSize(100, 16), QSize(16, 16)}}) {
        const std::optional<QImage> image = VideoFrameGrabber::grab(movie, at(c.seconds), c.bounds);
        ASSERT_TRUE(image) << c.seconds;
        EXPECT_EQ(image->size(), c.expected) << c.seconds;
    }
}

TEST_F(VideoFrameGrabberTest, PassesTheDurationAndHonoursARefusal) {
    double seen = -1;
    // Records the duration grab passes in, then refuses, so grab must return no image at all.
    const auto refuse = [&](double duration) -> std::optional<double> {
        seen = duration;
        return std::nullopt;
    };
    EXPECT_FALSE(VideoFrameGrabber::grab(movie, refuse, QSize(64, 64)));
    EXPECT_NEAR(seen, 1.0, 0.15); // ten frames at ten a second
}

TEST_F(VideoFrameGrabberTest, ReadsLocalFilesOnly) {
    // A local name that reads like a URL is still a local file.
    const QString odd = dir.filePath(QStringLiteral("http:clip.mp4"));
    ASSERT_TRUE(QFile::copy(movie, odd));
    EXPECT_TRUE(VideoFrameGrabber::decodesAFrame(odd));
    EXPECT_TRUE(VideoFrameGrabber::grab(odd, at(0), QSize(64, 64)));

    QFile garbage(dir.filePath(QStringLiteral("garbage.mp4")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // Bytes that are no movie, a file that does not exist, and names with a network or data scheme
    // must each fail in both calls.
    for (const QString& path :
         {garbage.fileName(), dir.filePath(QStringLiteral("missing.mp4")),
          QStringLiteral("http://127.0.0.1:9/clip.mp4"), QStringLiteral("data:,nothing")}) {
        EXPECT_FALSE(VideoFrameGrabber::decodesAFrame(path)) << path.toStdString();
        EXPECT_FALSE(VideoFrameGrabber::grab(path, at(0), QSize(64, 64))) << path.toStdString();
    }
}

} // namespace
