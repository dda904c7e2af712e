/*
 * Tests QtVideoPlayer on a generated clip: exact frame sequences across looped passes, one shared
 * decoder, stop and restart, pause and resume, and unplayable files. The fixture installs a frame
 * observer that records each frame's timestamp, pass number and whether it is a 320 × 240 image,
 * along with the highest number of open decoders seen while frames arrive. Appends and in-flight
 * reads take the mutex, while the assertions read seen directly once the player has stopped. Most
 * tests use asFastAsDecoded pacing, so they check order rather than timing.
 */
#include "platform/qt/QtVideoPlayer.h"

#include "platform/qt/QtCanvasWindow.h"
#include "platform/qt/QtCanvasWindowFactory.h"
#include "support/Await.h"
#include "support/TestMovie.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace plindo;
using namespace plindo::qt;
using plindo::test::waitUntil;

namespace {

// Frames are 1000000 / 30 = 33333 µs apart, and that spacing is what the timestamp checks expect,
// give or take 1 µs of rounding.
constexpr int framesPerPass = 60; // 2 s at 30 fps

// A 2-second 320 × 240 30 fps H.264 clip with B-frames (so frames leave the decoder reordered)
// and a silent audio track (which the player must not need), made once per test process.
QString makeClip() {
    using plindo::test::TestMovie;
    return TestMovie::cached("clip.mp4", {.size = {320, 240},
                                          .seconds = 2,
                                          .rate = 30,
                                          .pattern = TestMovie::Pattern::testsrc2,
                                          .codec = TestMovie::Codec::h264,
                                          .keyFrameInterval = 30,
                                          .bFrames = 2,
                                          .silentAudio = true});
}

class HostVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clip = makeClip();
        ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    }

    struct Seen {
        qint64 timestampUs;
        int loop;
        bool valid;
    };
    void observe(QtVideoPlayer& player) {
        // The maximum of openDecoders() taken at each frame gives decodersWhilePlaying, which
        // should stay at 1.
        player.setFrameObserver([this](const QtVideoPlayer::FrameEvent& e) {
            QMutexLocker lock(&mutex);
            seen.push_back(
                {e.timestampUs, e.loop, !e.frame.isNull() && e.frame.size() == QSize(320, 240)});
            decodersWhilePlaying = std::max(decodersWhilePlaying, QtVideoPlayer::openDecoders());
        });
    }
    // Returns -1 before the first frame, so a wait for pass n cannot succeed early.
    int lastLoop() {
        QMutexLocker lock(&mutex);
        return seen.empty() ? -1 : seen.back().loop;
    }

    QTemporaryDir dir;
    QString clip;
    QMutex mutex;
    std::vector<Seen> seen;
    int decodersWhilePlaying = 0;
};

TEST_F(HostVideoPlayerTest, oneDecoderFeedsTwoWindowsAndLoopsWithoutAGapOrRepeat) {
    QtCanvasWindowFactory factory;
    // The factory's player is only checked to be a QtVideoPlayer; playback uses `fast`.
    auto player = factory.createVideoPlayer(QUrl::fromLocalFile(clip));
    auto* host = dynamic_cast<QtVideoPlayer*>(player.get());
    ASSERT_NE(host, nullptr);
    // Timing is a benchmark's business; here only the sequence of frames counts.
    QtVideoPlayer fast(QUrl::fromLocalFile(clip), QtVideoPlayer::Pacing::asFastAsDecoded);
    observe(fast);

    auto left = factory.createVideoWindow(plindo::Display{1, QRectF(0, 0, 640, 360), 1.0}, fast);
    auto right = factory.createVideoWindow(plindo::Display{2, QRectF(640, 0, 320, 240), 1.0}, fast);
    left->orderFront();
    right->orderFront();
    fast.play();
    // Waiting for pass 2 to begin ensures passes 0 and 1 are complete, within a 30 s limit.
    ASSERT_TRUE(waitUntil([&] { return lastLoop() >= 2; }, 30000));
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<QtCanvasWindow*>(left.get())->paintedImages() > 0 &&
               dynamic_cast<QtCanvasWindow*>(right.get())->paintedImages() > 0;
    }));
    fast.stop();

    EXPECT_EQ(decodersWhilePlaying, 1) << "one decoder for every window";
    EXPECT_EQ(QtVideoPlayer::openDecoders(), 0);

    std::map<int, std::vector<qint64>> byLoop;
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.valid) << "an empty or wrong-sized frame at " << s.timestampUs;
        byLoop[s.loop].push_back(s.timestampUs);
    }
    ASSERT_GE(byLoop.size(), 3u);
    for (int loop : {0, 1}) {
        const std::vector<qint64>& ts = byLoop[loop];
        // Each complete pass has exactly 60 frames, each 33333 µs after the last, so no frame is
        // skipped or repeated even though B-frames leave the decoder out of order.
        ASSERT_EQ(int(ts.size()), framesPerPass) << "pass " << loop;
        for (size_t i = 1; i < ts.size(); ++i)
            EXPECT_NEAR(ts[i] - ts[i - 1], 33333, 1) << "pass " << loop << " frame " << i;
    }
    EXPECT_EQ(byLoop[1], byLoop[0]) << "every pass shows the same frames";
    // Pass 2 may be cut short by stop, so only its first frame is compared.
    EXPECT_EQ(byLoop[2].front(), byLoop[0].front()) << "a pass starts at the first frame";
}

TEST_F(HostVideoPlayerTest, stopAndPlayAgainRestartsWithOneDecoder) {
    QtVideoPlayer player(QUrl::fromLocalFile(clip), QtVideoPlayer::Pacing::asFastAsDecoded);
    observe(player);
    player.play();
    player.play(); // a second play while playing changes nothing
    ASSERT_TRUE(waitUntil([&] { return lastLoop() >= 1; }, 30000));
    player.stop();
    EXPECT_EQ(QtVideoPlayer::openDecoders(), 0);
    const size_t before = seen.size();
    player.play();
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker lock(&mutex);
        return seen.size() > before;
    }));
    player.stop();
    // A play after stop starts again at pass 0 and at the clip's first timestamp.
    EXPECT_EQ(seen[before].loop, 0);
    EXPECT_EQ(seen[before].timestampUs, seen.front().timestampUs);
    EXPECT_EQ(decodersWhilePlaying, 1);
}

TEST_F(HostVideoPlayerTest, pauseHoldsBackEveryFrameAndResumeGoesOnWithTheNextOne) {
    QtVideoPlayer player(QUrl::fromLocalFile(clip), QtVideoPlayer::Pacing::asFastAsDecoded);
    observe(player);
    auto count = [&] {
        QMutexLocker lock(&mutex);
        return seen.size();
    };
    // Pause before play must make play start paused, so no frames arrive until resume.
    player.pause(); // before play: it starts paused and shows nothing
    player.play();
    EXPECT_FALSE(waitUntil([&] { return count() > 0; }, 300));
    player.resume();
    ASSERT_TRUE(waitUntil([&] { return count() >= 20; }, 30000));

    for (int round = 0; round < 3; ++round) {
        player.pause();
        EXPECT_TRUE(player.isPaused());
        const size_t atPause = count();
        // A negative check: a slow machine can only make it pass more easily.
        EXPECT_FALSE(waitUntil([&] { return count() > atPause; }, 300)) << "round " << round;
        player.resume();
        ASSERT_TRUE(waitUntil([&] { return count() > atPause + 5; }, 30000));
    }
    player.stop();

    // Across every pause the frames run on as if there had been none: each one follows the last,
    // wrapping from the pass's last frame to the first frame of the next pass.
    const qint64 first = seen.front().timestampUs;
    // With 60 frames this is first + 59 × 1000000 / 30 = first + 1966666 µs in integer arithmetic,
    // the last frame's timestamp.
    const qint64 last = first + (framesPerPass - 1) * 1000000 / 30;
    for (size_t i = 1; i < seen.size(); ++i) {
        const Seen& a = seen[i - 1];
        const Seen& b = seen[i];
        // A frame within 1 µs of the last timestamp must be followed by the first frame of the
        // next pass; any other frame must be followed by the next frame in the same pass.
        if (std::abs(a.timestampUs - last) <= 1) {
            EXPECT_EQ(b.loop, a.loop + 1) << i;
            EXPECT_EQ(b.timestampUs, first) << i;
        } else {
            EXPECT_EQ(b.loop, a.loop) << i;
            EXPECT_NEAR(b.timestampUs - a.timestampUs, 33333, 1) << i;
        }
        EXPECT_TRUE(b.valid) << i;
    }
}

// The three inputs are text in place of a movie, a file that does not exist, and the real clip cut
// to its first third. Each one only has to play and stop without crashing, leaving no decoder
// open.
TEST_F(HostVideoPlayerTest, anUnplayableFileShowsBlackWithoutCrashing) {
    QFile bad(dir.filePath("bad.mov"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a movie at all");
    bad.close();
    QFile truncated(clip);
    const QByteArray bytes = [&] {
        truncated.open(QIODevice::ReadOnly);
        return truncated.read(truncated.size() / 3);
    }();
    QFile cut(dir.filePath("cut.mp4"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes);
    cut.close();

    for (const QString& file :
         {dir.filePath("bad.mov"), dir.filePath("missing.mp4"), dir.filePath("cut.mp4")}) {
        QtVideoPlayer player(QUrl::fromLocalFile(file));
        QtCanvasWindowFactory factory;
        auto window =
            factory.createVideoWindow(plindo::Display{1, QRectF(0, 0, 320, 240), 1.0}, player);
        window->orderFront();
        player.play();
        QCoreApplication::processEvents();
        player.stop();
        EXPECT_EQ(QtVideoPlayer::openDecoders(), 0) << file.toStdString();
    }
}

} // namespace
