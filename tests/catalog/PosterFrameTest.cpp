/*
 * Checks the catalog's poster frames. Each case writes a short synthetic MPEG-4 clip into the host
 * root, awaits catalog.posterFrame, then inspects the PNG it names. The cases cover the file name,
 * reuse without the video, rotation, scaling to fit, the moment the frame is taken from and
 * damaged inputs, plus the time rule on its own.
 */
#include "CatalogFixture.h"
#include "catalog/VideoPosterFrame.h"
#include "support/Await.h"
#include "support/TestMovie.h"

#include <QFile>
#include <QImage>

using namespace plindo;
using namespace plindo::test;

namespace {

class PosterFrame : public CatalogFixture {
protected:
    // An MPEG-4 clip in the host root with its index at the end; returns its path.
    QString clip(const QString& name, TestMovie::Options options) {
        // The codec and index placement are forced, whatever the caller passed in options.
        const QString path = host.paths.root() + '/' + name;
        options.codec = TestMovie::Codec::mpeg4;
        options.indexFirst = false;
        EXPECT_TRUE(TestMovie::write(path, options)) << qPrintable(name);
        return path;
    }

    std::optional<QUrl> poster(const QString& video, const QString& id) {
        // Both the awaited result and the poster are optional; a missing result counts as no
        // poster.
        return await(catalog.posterFrame(QUrl::fromLocalFile(video), id)).value_or(std::nullopt);
    }
};

TEST_F(PosterFrame, WritesAPngNamedAfterTheSanitizedIdentifier) {
    const QString video = clip(
        "clip.mp4",
        {.size = {320, 240}, .seconds = 3, .rate = 25, .pattern = TestMovie::Pattern::testsrc2});
    // The slash in "my/clip" becomes a hyphen in the file name, and the poster keeps the clip's
    // 320x240 size.
    const auto url = poster(video, "my/clip");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toLocalFile(), catalog.postersDirectory() + "/my-clip-poster.png");
    QImage image(url->toLocalFile(), "PNG");
    EXPECT_EQ(image.size(), QSize(320, 240));
}

TEST_F(PosterFrame, AnExistingPosterIsReusedWithoutOpeningTheVideo) {
    const QString video = clip(
        "clip.mov",
        {.size = {160, 120}, .seconds = 1, .rate = 25, .pattern = TestMovie::Pattern::testsrc2});
    const auto first = poster(video, "ID");
    ASSERT_TRUE(first.has_value());
    // With the video gone, only a poster already on disk under the same identifier can answer.
    QFile::remove(video);
    const auto second = poster(video, "ID");
    EXPECT_EQ(second, first);
    EXPECT_FALSE(poster(video, "OTHER").has_value()) << "a fresh identifier needs the video";
}

TEST_F(PosterFrame, RotationIsAppliedAsTheCommandLinePlayerAppliesIt) {
    // Left half red, right half blue, marked as turned a quarter.
    const QString rotated = clip("rotated.mp4", {.size = {320, 180},
                                                 .seconds = 1,
                                                 .rate = 25,
                                                 .pattern = TestMovie::Pattern::halves,
                                                 .rotation = 90});
    // ffmpeg turns the picture upright by default when decoding.
    const QImage expected = TestMovie::shownFrame(rotated);
    // A 320x180 clip turned a quarter shows as 180x320.
    ASSERT_EQ(expected.size(), QSize(180, 320));

    const auto url = poster(rotated, "rotated");
    ASSERT_TRUE(url.has_value());
    const QImage image(url->toLocalFile());
    ASSERT_EQ(image.size(), QSize(180, 320));
    // (90, 60) and (90, 260) lie in the two halves the coloured sides become after turning.
    // Colours may differ from the reference by up to 40 per channel, allowing for compression.
    for (const QPoint point : {QPoint(90, 60), QPoint(90, 260)}) {
        const QColor ours = image.pixelColor(point);
        const QColor theirs = expected.pixelColor(point);
        EXPECT_NEAR(ours.red(), theirs.red(), 40);
        EXPECT_NEAR(ours.blue(), theirs.blue(), 40);
    }
}

TEST_F(PosterFrame, LargeFramesAreScaledDownToFit) {
    const QString large =
        clip("large.mp4",
             {.size = {2880, 1620}, .seconds = 1, .rate = 1, .pattern = TestMovie::Pattern::grey});
    const auto largePoster = poster(large, "large");
    ASSERT_TRUE(largePoster.has_value());
    // 2880x1620 is scaled by 2/3 to 1920x1080, and 400x2160 by 1/2 to 200x1080, so the height
    // bound decides for tall clips and the aspect ratio is kept.
    EXPECT_EQ(QImage(largePoster->toLocalFile()).size(), QSize(1920, 1080));
    const QString tall =
        clip("tall.mp4",
             {.size = {400, 2160}, .seconds = 1, .rate = 1, .pattern = TestMovie::Pattern::grey});
    const auto tallPoster = poster(tall, "tall");
    ASSERT_TRUE(tallPoster.has_value());
    EXPECT_EQ(QImage(tallPoster->toLocalFile()).size(), QSize(200, 1080));
}

struct TimeCase {
    double duration;
    double greenFrom; // the clip is green in [greenFrom, greenTo), red elsewhere
    double greenTo;
};

class PosterFrameTime : public PosterFrame, public testing::WithParamInterface<TimeCase> {};

TEST_P(PosterFrameTime, IsAFifthOfTheLengthButAtMostTwoSeconds) {
    const auto& c = GetParam();
    const QString video = clip("timed.mp4", {.size = {64, 48},
                                             .seconds = c.duration,
                                             .rate = 25,
                                             .pattern = TestMovie::Pattern::greenWindow,
                                             .greenFrom = c.greenFrom,
                                             .greenTo = c.greenTo});
    const auto url = poster(video, "timed");
    ASSERT_TRUE(url.has_value());
    const QColor centre = QImage(url->toLocalFile()).pixelColor(32, 24);
    EXPECT_GT(centre.green(), 100);
    EXPECT_LT(centre.red(), 100);
}

// Each green window brackets the expected time closely, so a frame taken at the uncapped 3 s of
// the 15 s clip would be red.
INSTANTIATE_TEST_SUITE_P(Durations, PosterFrameTime,
                         testing::Values(TimeCase{5.0, 0.9, 1.2},    // 1.0 s
                                         TimeCase{2.0, 0.32, 0.6},   // 0.4 s
                                         TimeCase{15.0, 1.9, 2.3})); // capped at 2 s

TEST_F(PosterFrame, DamagedVideosGiveNoneAndLeaveNoFile) {
    const QString video = clip(
        "whole.mp4",
        {.size = {320, 240}, .seconds = 2, .rate = 25, .pattern = TestMovie::Pattern::testsrc2});
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    writeFile(host.paths.root() + "/truncated.mp4", bytes.left(bytes.size() / 3));
    // Damaged inputs: a clip cut to a third of its bytes, 4096 copies of one byte, an empty file,
    // and a file never written.
    writeFile(host.paths.root() + "/garbage.mov", QByteArray(4096, '\x47'));
    writeFile(host.paths.root() + "/empty.mov", QByteArray());

    for (const char* name : {"truncated.mp4", "garbage.mov", "empty.mov", "missing.mov"}) {
        EXPECT_FALSE(poster(host.paths.root() + '/' + name, name).has_value()) << name;
        // A failed attempt must not leave a partial poster behind for a later call to reuse.
        EXPECT_FALSE(QFile::exists(catalog.posterFile(name))) << name;
    }
}

TEST(PosterFrameTimeRule, FifthOfDurationCappedAtTwoSeconds) {
    EXPECT_DOUBLE_EQ(VideoPosterFrame::frameTime(5), 1.0);
    // 10 s gives exactly the 2 s cap.
    EXPECT_DOUBLE_EQ(VideoPosterFrame::frameTime(10), 2.0);
    EXPECT_DOUBLE_EQ(VideoPosterFrame::frameTime(600), 2.0);
}

} // namespace
