#include "media/MovieReader.h"

#include "media/HevcEncoder.h"
#include "media/MovieWriter.h"
#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// libx265 keeps one small allocation of every encoder it opens; under LeakSanitizer that is the
// library's, not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}

using namespace plindo;
using namespace plindo::test;

namespace {

struct Read {
    int width = 0;
    int height = 0;
    double rate = 0;
    double seconds = 0;
    std::vector<double> times; // of every frame, in seconds from the first
};

// Opens `path` and decodes every frame; nothing when it does not open or decode.
std::optional<Read> readAll(const QString& path) {
    MovieReader reader;
    if (reader.open(path) || reader.startDecoding())
        return std::nullopt;
    Read read{
        reader.width(), reader.height(), reader.nominalFrameRate(), reader.durationSeconds(), {}};
    while (VideoFrame* frame = reader.next())
        read.times.push_back(double(frame->timestamp().value_or(-1) - reader.startTime()) *
                             reader.timeBase().value());
    return read;
}

// Works in a fresh folder, so that names without a folder are files in it.
class MovieReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(dir.path())); }
    void TearDown() override { QDir::setCurrent(previous); }
    QString path(const QString& name) const { return dir.filePath(name); }

    const QString previous = QDir::currentPath();
    QTemporaryDir dir;
};

TEST_F(MovieReaderTest, ReadsTheTrackAndEveryFrameInPresentationOrder) {
    const struct {
        const char* name;
        TestMovie::Options options;
        QSize size;
        int frames;
    } cases[] = {
        {"raw.mov", {.size = {32, 24}, .frames = 7}, {32, 24}, 7},
        {"h264.mp4",
         {.size = {64, 48}, .seconds = 1, .codec = TestMovie::Codec::h264},
         {64, 48},
         10},
        // B-frames leave the decoder in another order than they are stored.
        {"reordered.mp4",
         {.side = 48, .seconds = 1, .rate = 30, .codec = TestMovie::Codec::h264, .bFrames = 2},
         {48, 48},
         30},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TestMovie::write(path(c.name), c.options)) << c.name;
        const std::optional<Read> read = readAll(path(c.name));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(QSize(read->width, read->height), c.size) << c.name;
        EXPECT_DOUBLE_EQ(read->rate, c.options.rate) << c.name;
        EXPECT_NEAR(read->seconds, c.frames / c.options.rate, 0.05) << c.name;
        ASSERT_EQ(read->times.size(), size_t(c.frames)) << c.name;
        for (size_t i = 0; i < read->times.size(); ++i)
            EXPECT_NEAR(read->times[i], double(i) / c.options.rate, 1e-3) << c.name << " " << i;
    }
}

TEST_F(MovieReaderTest, FilesWithoutAPictureTrackAreNamedAsSuchAndNamesAreLocal) {
    ASSERT_TRUE(TestMovie::write(path("tone.m4a"), {.pattern = TestMovie::Pattern::toneOnly}));
    QFile garbage(path("garbage.mov"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x47'));
    garbage.close();
    for (const char* name : {"tone.m4a", "garbage.mov", "missing.mp4"}) {
        MovieReader reader;
        EXPECT_EQ(reader.open(path(name)), MovieReader::Failure::noVideoTrack) << name;
        EXPECT_EQ(reader.next(), nullptr) << name;
    }
    // A name that reads like an address is a file name, never a protocol.
    EXPECT_FALSE(readAll(QStringLiteral("http://127.0.0.1:9/clip.mov")));
    for (const char* name : {"http:clip.mov", "concat:clip.mov"}) {
        ASSERT_TRUE(TestMovie::write(path(name), {.frames = 3})) << name;
        const std::optional<Read> read = readAll(name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->times.size(), 3u) << name;
    }
}

// Frames read, encoded and written again: the movie holds the same frames at the same times.
TEST_F(MovieReaderTest, FramesEncodedAndWrittenReadBackTheSame) {
    ASSERT_TRUE(TestMovie::write(path("source.mov"), {.side = 64, .frames = 12}));
    MovieReader reader;
    ASSERT_FALSE(reader.open(path("source.mov")));
    ASSERT_FALSE(reader.startDecoding());
    HevcEncoder encoder;
    ASSERT_EQ(encoder.open({.width = 64,
                            .height = 64,
                            .frameRate = 10,
                            .bitRate = 200'000,
                            .keyFrameInterval = 10,
                            .preset = "ultrafast",
                            .profile = "main10",
                            .x265Params = "log-level=error"}),
              0);
    MovieWriter writer;
    std::vector<int64_t> times; // of each frame sent, by its index
    const int64_t step = std::llround(1 / (10 * reader.timeBase().value()));
    std::optional<MovieWriter::Failure> failure;
    const auto drain = [&] {
        encoder.receive([&](EncodedPacket& packet) {
            // The encoder numbers frames by index; before the first, decode times go back a step
            // a frame.
            const auto at = [&](int64_t index) {
                return index >= 0 && size_t(index) < times.size() ? times[size_t(index)]
                                                                  : times.front() + index * step;
            };
            packet.setTiming(at(packet.pts()), at(packet.dts()), step, reader.timeBase());
            if (!writer.started() && !failure)
                failure = writer.start("out:copy.mov", encoder, packet);
            if (!failure)
                failure = writer.write(packet);
        });
    };
    while (VideoFrame* frame = reader.next()) {
        times.push_back(*frame->timestamp());
        ASSERT_EQ(encoder.send(frame, int64_t(times.size()) - 1), 0);
        drain();
    }
    ASSERT_EQ(encoder.send(nullptr, 0), 0);
    drain();
    ASSERT_FALSE(failure) << failure->step << " " << failure->code;
    ASSERT_FALSE(writer.finish());

    const std::optional<Read> source = readAll(path("source.mov"));
    const std::optional<Read> copy = readAll(path("out:copy.mov")); // a file, not a protocol
    ASSERT_TRUE(source && copy);
    EXPECT_EQ(QSize(copy->width, copy->height), QSize(64, 64));
    EXPECT_EQ(copy->times, source->times);
}

} // namespace
