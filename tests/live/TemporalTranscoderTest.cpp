/*
 * Tests TemporalTranscoder end to end on clips made by test::TestMovie. The outputs are read back
 * with ffprobe packet lists and the ffmpeg trace_headers bitstream filter. Layer checks pair each
 * decode-order packet with the temporal ID of its VCL NAL unit, sort them by presentation time,
 * and split them into GOPs at key frames. The tests also cover error codes and texts,
 * cancellation, atomic-write failures, the 30-second cut and the frame stride. A full 10-bit 1080p
 * case goes further: its sample groups are checked both in raw bytes and through the mp4box npm
 * package run under node.
 */
#include "live/TemporalTranscoder.h"

#include "live/TemporalTranscodeError.h"
#include "live/VideoPipeline.h"
#include "platform/AtomicFile.h"
#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>

// libx265 keeps one small allocation of every encoder it opens (it leaks the same with a bare
// open/close through libavcodec); under LeakSanitizer that is the library's, not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    // Tells LeakSanitizer to ignore leaks whose stack includes libx265.so.
    return "leak:libx265.so\n";
}

namespace plindo {
namespace {

// exitCode stays −1 when the tool timed out or did not exit normally. In that case the output
// fields stay empty as well.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun run(const QString& program, const QStringList& args, int timeoutMs = 120'000) {
    QProcess process;
    process.start(program, args);
    ToolRun result;
    // A timed-out or crashed process returns the default result. Its output is not read.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// One video packet of a movie as ffprobe lists it, in decode order.
struct Packet {
    double pts = 0;
    bool key = false;
};

class TemporalTranscoderTest : public testing::Test {
protected:
    void SetUp() override {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        if (ffmpeg.isEmpty() || ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg and ffprobe are needed to make and read test clips";
    }

    // Every file lives in the fixture's temporary directory, which is removed after each test.
    QString path(const QString& name) const { return dir.filePath(name); }

    // EXPECT is used instead of ASSERT so the path is still returned after a failed write, and the
    // test goes on to fail later with a clearer message.
    QString clip(const QString& name, const test::TestMovie::Options& options) {
        const QString out = path(name);
        EXPECT_TRUE(test::TestMovie::write(out, options)) << qPrintable(name);
        return out;
    }

    QString smallClip(const QString& name, int size, double rate, double seconds) {
        return clip(name, {.side = size,
                           .seconds = seconds,
                           .rate = rate,
                           .pattern = test::TestMovie::Pattern::testsrc2,
                           .codec = test::TestMovie::Codec::h264,
                           .indexFirst = false});
    }

    // ffprobe prints one CSV line per packet, "pts_time,flags", in decode order. A flags field
    // starting with K marks a key frame.
    std::vector<Packet> packets(const QString& movie) {
        const ToolRun r = run(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=pts_time,flags", "-of", "csv=p=0", movie});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        std::vector<Packet> list;
        for (const QByteArray& line : r.out.split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            // Lines with fewer than two fields are skipped. These include the empty line left
            // after the last newline.
            if (fields.size() >= 2)
                list.push_back({fields[0].toDouble(), fields[1].startsWith('K')});
        }
        return list;
    }

    // Temporal IDs of the VCL NAL units, one per picture, in decode order, from FFmpeg's trace of
    // the stream's headers.
    std::vector<int> temporalIds(const QString& movie) {
        // trace_headers writes its trace to stderr. The stream is copied, not decoded.
        const ToolRun r = run(ffmpeg, {"-hide_banner", "-i", movie, "-c", "copy", "-bsf:v",
                                       "trace_headers", "-f", "null", "-"});
        EXPECT_EQ(r.exitCode, 0);
        static const QRegularExpression field(
            QStringLiteral("(nal_unit_type|nuh_temporal_id_plus1)\\s+\\d+ = (\\d+)"));
        std::vector<int> ids;
        // Each traced NAL header gives nal_unit_type before nuh_temporal_id_plus1. type keeps the
        // last type seen, so each temporal ID is filed under its own unit.
        int type = -1;
        // Parameter sets are traced once from the sample description as well; only VCL units count.
        for (auto it = field.globalMatch(QString::fromUtf8(r.err)); it.hasNext();) {
            const auto m = it.next();
            // HEVC VCL units have types 0 to 31. Parameter sets and SEI are 32 and above, so they
            // are skipped. The traced value is the temporal ID plus one, so 1 is subtracted.
            if (m.captured(1) == QLatin1String("nal_unit_type"))
                type = m.captured(2).toInt();
            else if (type >= 0 && type < 32)
                ids.push_back(m.captured(2).toInt() - 1);
        }
        return ids;
    }

    // Temporal IDs in display order, split at key frames.
    std::vector<std::vector<int>> layersPerGop(const QString& movie) {
        const auto list = packets(movie);
        const auto ids = temporalIds(movie);
        // Packets and VCL units must match one to one. Only the shorter count is used, so a
        // mismatch fails here instead of reading out of range.
        EXPECT_EQ(list.size(), ids.size());
        std::vector<std::pair<double, std::pair<bool, int>>> shown;
        for (size_t i = 0; i < std::min(list.size(), ids.size()); ++i)
            shown.push_back({list[i].pts, {list[i].key, ids[i]}});
        // Sorting the pairs by pts turns decode order into display order.
        std::sort(shown.begin(), shown.end());
        std::vector<std::vector<int>> gops;
        for (const auto& [pts, frame] : shown) {
            // A key frame opens a new GOP. So does the first frame, which keeps a stream with no
            // key flag from being dropped.
            if (frame.first || gops.empty())
                gops.emplace_back();
            gops.back().push_back(frame.second);
        }
        return gops;
    }

    // Every other frame of each GOP is in layer 1; only the last mini-GOP, cut short by the next
    // key frame or the end, may keep an extra frame in layer 0.
    void expectBaseLayerIsHalf(const std::vector<std::vector<int>>& gops) {
        ASSERT_FALSE(gops.empty());
        for (const auto& gop : gops) {
            // For a GOP of 300, frames 0 to 296 must alternate 0, 1, 0, 1 and so on. Only the last
            // three may differ.
            const size_t tail = std::min<size_t>(gop.size(), 3);
            for (size_t i = 0; i + tail < gop.size(); ++i)
                ASSERT_EQ(gop[i], int(i % 2)) << "frame " << i << " of a GOP of " << gop.size();
            const auto base = size_t(std::count(gop.begin(), gop.end(), 0));
            // The count of base-layer frames must lie between size/2 and size/2 + 2. For 300
            // frames that is 150 to 152.
            EXPECT_GE(base, gop.size() / 2);
            EXPECT_LE(base, gop.size() / 2 + 2);
        }
    }

    QStringList leftovers() const {
        // Hidden files are listed too, so a temporary file left by a failed write is caught.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString ffmpeg;
    QString ffprobe;
};

TEST_F(TemporalTranscoderTest, AudioOnlySourceHasNoVideoTrack) {
    const QString audio = clip("tone.m4a", {.pattern = test::TestMovie::Pattern::toneOnly});
    const auto result = TemporalTranscoder::transcode(audio, path("out.mov"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(TemporalTranscodeError::noVideoTrack));
    EXPECT_EQ(result.error().localizedDescription(),
              "The file has no video track and cannot be used as a live wallpaper.");
    // Nothing besides the source may remain in the directory.
    EXPECT_EQ(leftovers(), QStringList{"tone.m4a"});
}

// Overwrites every byte from just after the mdat type up to moov's size field with 0xff, or up to
// the end if moov comes first. The container still parses, but no frame decodes.
TEST_F(TemporalTranscoderTest, FramesThatNeverDecodeWriteNothing) {
    const QString source = smallClip("broken.mp4", 64, 10, 1);
    // Keep the container intact but replace every picture's bytes with garbage.
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype mdat = bytes.indexOf("mdat");
    ASSERT_GT(mdat, 0);
    const qsizetype moov = bytes.indexOf("moov");
    // moov − 4 stops before moov's size field, so the moov box stays intact.
    const qsizetype end = moov > mdat ? moov - 4 : bytes.size();
    for (qsizetype i = mdat + 4; i < end; ++i)
        bytes[i] = char(0xff);
    file.seek(0);
    file.write(bytes);
    file.close();

    const auto result = TemporalTranscoder::transcode(source, path("out.mov"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(TemporalTranscodeError::nothingWritten));
    EXPECT_EQ(result.error().localizedDescription(),
              "No frames were written. The video may be empty or in a format macOS can't read. "
              "Try another file.");
    EXPECT_EQ(leftovers(), QStringList{"broken.mp4"});
}

TEST_F(TemporalTranscoderTest, PipelineWithoutFramesReportsNothingWritten) {
    VideoPipeline pipeline(path("never.mov"));
    // Only nulls are appended before finish, so no frame is written and no file may be created.
    pipeline.append(nullptr, nullptr);
    const auto result = pipeline.finish();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(TemporalTranscodeError::nothingWritten));
    EXPECT_FALSE(QFile::exists(path("never.mov")));
}

TEST_F(TemporalTranscoderTest, CutsAfterThirtySecondsAndKeepsShorterSourcesWhole) {
    struct Case {
        double seconds;
        size_t frames;
        double lastTime;
    };
    // At 10 fps, a 40 s source is cut to the frames at 0.0, 0.1 … 30.0, which is 301 frames
    // including both ends. A 10 s source keeps all 100 frames, the last at 9.9.
    for (const Case c : {Case{40, 301, 30.0}, Case{10, 100, 9.9}}) {
        const QString source =
            smallClip(QStringLiteral("src%1.mp4").arg(c.seconds), 32, 10, c.seconds);
        const QString out = path(QStringLiteral("out%1.mov").arg(c.seconds));
        const auto result = TemporalTranscoder::transcode(source, out);
        ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
        auto list = packets(out);
        ASSERT_EQ(list.size(), c.frames) << c.seconds;
        // Packets are in decode order, so the last display time is the largest pts, not the last
        // packet's.
        const double last = std::max_element(list.begin(), list.end(), [](auto& a, auto& b) {
                                return a.pts < b.pts;
                            })->pts;
        EXPECT_NEAR(last, c.lastTime, 1e-3);
    }
}

TEST_F(TemporalTranscoderTest, StrideKeepsEveryFourthFrameWithItsOwnTime) {
    // One second at 240 fps is 240 frames. Keeping one of every four leaves 60.
    const QString source = smallClip("fast.mp4", 32, 240, 1);
    const QString out = path("out.mov");
    std::vector<double> progress;
    const auto result =
        TemporalTranscoder::transcode(source, out, [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
    auto list = packets(out);
    ASSERT_EQ(list.size(), 60u);
    std::vector<double> times;
    for (const Packet& p : list)
        times.push_back(p.pts);
    std::sort(times.begin(), times.end());
    for (size_t i = 0; i < times.size(); ++i)
        ASSERT_NEAR(times[i], (4.0 * double(i) + 3) / 240, 1e-4) << i;
    // The output must be readable by other users.
    EXPECT_TRUE(QFile::permissions(out) & QFileDevice::ReadOther);
    ASSERT_FALSE(progress.empty());
    // Progress reports must never go backwards and must stay at or below 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 1.0);
}

TEST_F(TemporalTranscoderTest, CancelLeavesNothingAtTheDestination) {
    const QString source = smallClip("src.mp4", 32, 30, 2);
    std::atomic_bool cancel = false;
    // The first progress report sets the cancel flag, so the transcode stops early and must report
    // a cancellation.
    const auto result = TemporalTranscoder::transcode(
        source, path("out.mov"), [&](double) { cancel = true; }, &cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain(), "CancellationError");
    EXPECT_EQ(leftovers(), QStringList{"src.mp4"});
}

TEST_F(TemporalTranscoderTest, AMovieThatDoesNotReachTheDiskIsAFailureAndLeavesNothing) {
    const QString source = smallClip("src.mp4", 32, 10, 1);
    // For each step, the failure injection makes that step fail with EIO while it is in scope.
    // Either failure must give writerFailed and leave no output or temporary file behind.
    for (const AtomicFile::Step step : {AtomicFile::Step::sync, AtomicFile::Step::rename}) {
        AtomicFile::FailureInjection failing(step, EIO);
        const auto result = TemporalTranscoder::transcode(source, path("out.mov"), {}, nullptr);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(TemporalTranscodeError::writerFailed));
        EXPECT_EQ(leftovers(), QStringList{"src.mp4"});
    }
}

TEST_F(TemporalTranscoderTest, KeyFramesEveryFiveSecondsAndHalfTheFramesInTheBaseLayerOfEachGop) {
    // 11 s at 60 fps is 660 frames. A key frame every 5 s splits them into GOPs of 300, 300 and
    // 60.
    const QString source = smallClip("long.mp4", 64, 60, 11);
    const QString out = path("out.mov");
    ASSERT_TRUE(TemporalTranscoder::transcode(source, out));
    const auto gops = layersPerGop(out);
    ASSERT_EQ(gops.size(), 3u);
    EXPECT_EQ(gops[0].size(), 300u);
    EXPECT_EQ(gops[1].size(), 300u);
    expectBaseLayerIsHalf(gops);
    EXPECT_TRUE(TemporalTranscoder::hasTemporalScalability(out));
}

// The full-size case: a 10-bit 1080p clip at 60 frames per second becomes a Main 10 movie that our
// probe, FFmpeg's decoder and trace, and an independent MP4 parser all read as temporally scalable.
TEST_F(TemporalTranscoderTest, TenBit1080pSixtyIsTemporallyScalable) {
    const QString source = clip("src10.mov", {.size = {1920, 1080},
                                              .seconds = 2,
                                              .rate = 60,
                                              .pattern = test::TestMovie::Pattern::testsrc2,
                                              .codec = test::TestMovie::Codec::hevc10,
                                              .indexFirst = false});
    const QString out = path("out.mov");
    const auto result = TemporalTranscoder::transcode(source, out);
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();

    EXPECT_TRUE(TemporalTranscoder::hasTemporalScalability(out));
    // The source has never been marked, so the probe must reject it.
    EXPECT_FALSE(TemporalTranscoder::hasTemporalScalability(source));

    const ToolRun decode = run(ffmpeg, {"-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    // Decoding the whole output must finish without any error text.
    EXPECT_TRUE(decode.err.isEmpty()) << decode.err.toStdString();

    const ToolRun stream = run(
        ffprobe,
        {"-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=codec_tag_string,profile,pix_fmt,width,height,color_primaries:format=nb_streams",
         "-of", "default=nw=1", out});
    for (const char* line : {"codec_tag_string=hvc1", "profile=Main 10", "pix_fmt=yuv420p10le",
                             "width=1920", "height=1080", "color_primaries=bt709", "nb_streams=1"})
        EXPECT_TRUE(stream.out.contains(line)) << line << "\n" << stream.out.toStdString();

    // The sample description's record names both temporal layers (not nested: the SPS says so).
    QFile movie(out);
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    const qsizetype hvcc = bytes.indexOf("hvcC");
    ASSERT_GT(hvcc, 0);
    // indexFirst("hvcC") points at the box type, and +4 moves to the start of the decoder
    // configuration record. In that record, byte 21 holds numTemporalLayers in bits 3 to 5 and
    // temporalIdNested in bit 2.
    const auto layerByte = uint8_t(bytes[hvcc + 4 + 21]);
    EXPECT_EQ((layerByte >> 3) & 7, 2);
    EXPECT_EQ(layerByte & 4, 0);

    const auto gops = layersPerGop(out);
    // Two seconds at 60 fps is 120 frames. Key frames come every 5 s, so the clip is a single GOP.
    ASSERT_EQ(gops.size(), 1u);
    EXPECT_EQ(gops[0].size(), 120u);
    expectBaseLayerIsHalf(gops);

    // Independent reading of the sample groups with the mp4box package from the npm registry,
    // installed once into the build tree (never into the source tree).
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (node.isEmpty() || npm.isEmpty())
        GTEST_SKIP() << "node and npm are missing: skipping the check with the mp4box package";
    // The package is installed under PLINDO_BINARY_DIR, or under the system temporary directory
    // when that is unset. It is reused whenever its package.json already exists.
    const QString modules = QDir(qEnvironmentVariable("PLINDO_BINARY_DIR", QDir::tempPath()))
                                .filePath(QStringLiteral("test-node-modules"));
    if (!QFile::exists(modules + "/node_modules/mp4box/package.json")) {
        QDir().mkpath(modules);
        const ToolRun install =
            run(npm, {"install", "--no-audit", "--no-fund", "--prefix", modules, "mp4box@2.4.1"});
        if (install.exitCode != 0)
            GTEST_SKIP() << "could not install the mp4box package: " << install.err.toStdString();
    }
    const QString script =
        QDir(qEnvironmentVariable("PLINDO_SOURCE_DIR")).filePath("tests/live/sample_groups.cjs");
    // The script is given the modules directory and the movie, and prints the parsed tracks as
    // JSON on stdout.
    const ToolRun parsed = run(node, {script, modules, out});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonArray tracks =
        QJsonDocument::fromJson(parsed.out).object().value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 1);
    const QJsonObject track = tracks[0].toObject();
    EXPECT_EQ(track["codec"].toString(), "hvc1");

    std::map<QString, QJsonObject> descriptions;
    // Descriptions are keyed by grouping type. If a type appeared twice, the later one would win.
    for (const auto& d : track["sgpd"].toArray())
        descriptions[d.toObject()["grouping_type"].toString()] = d.toObject();
    ASSERT_TRUE(descriptions.count("tscl") && descriptions.count("tsas"));
    const QJsonArray layers = descriptions["tscl"]["entries"].toArray();
    ASSERT_EQ(layers.size(), 2);
    for (const auto& entry : layers)
        EXPECT_EQ(entry.toObject()["length"].toInt(), 20);
    // Layer 0, Main 10 (profile_idc 2), level 4.1 (123).
    const QByteArray first =
        QByteArray::fromHex(layers[0].toObject()["data"].toString().toLatin1());
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(uint8_t(first[0]), 0);
    // In the profile byte, the low five bits are general_profile_idc. The top three hold profile
    // space and tier.
    EXPECT_EQ(uint8_t(first[1]) & 0x1f, 2);
    EXPECT_EQ(uint8_t(first[12]), 123);

    std::map<QString, std::vector<int>> perSample;
    // Each run is expanded into one group index per sample, so the lists line up with the samples
    // array.
    for (const auto& g : track["sbgp"].toArray()) {
        auto& indices = perSample[g.toObject()["grouping_type"].toString()];
        for (const auto& run : g.toObject()["entries"].toArray())
            indices.insert(indices.end(), size_t(run.toObject()["count"].toInt()),
                           run.toObject()["index"].toInt());
    }
    const QJsonArray samples = track["samples"].toArray();
    ASSERT_EQ(perSample["tscl"].size(), size_t(samples.size()));
    ASSERT_EQ(perSample["tsas"].size(), size_t(samples.size()));
    // Layers by display time, as the parser sees them: group index 1 is layer 0, 2 is layer 1.
    std::vector<std::pair<double, int>> shown;
    for (qsizetype i = 0; i < samples.size(); ++i)
        shown.push_back(
            {samples[i].toObject()["cts"].toDouble(), perSample["tscl"][size_t(i)] - 1});
    std::sort(shown.begin(), shown.end());
    std::vector<int> gop;
    for (const auto& s : shown)
        gop.push_back(s.second);
    expectBaseLayerIsHalf({gop});
    // Every layer-1 picture is a temporal sub-layer access picture, and nothing else is.
    for (qsizetype i = 0; i < samples.size(); ++i)
        EXPECT_EQ(perSample["tsas"][size_t(i)], perSample["tscl"][size_t(i)] == 2 ? 1 : 0) << i;
}

TEST(TemporalTranscodeErrorTest, TextsWithPayloads) {
    EXPECT_EQ(temporal_transcode_error::compressionSession(-12902).localizedDescription(),
              "The video encoder could not be created (OSStatus -12902).");
    EXPECT_EQ(temporal_transcode_error::readerStart(ReaderStatus::failed).localizedDescription(),
              "The video could not be read for transcode.");
    EXPECT_EQ(temporal_transcode_error::readerStart(ReaderStatus::completed).localizedDescription(),
              "The video reader stopped before producing frames.");
    // A reader status other than failed or completed still produces the readerStart code, so the
    // code is checked here rather than the text.
    EXPECT_TRUE(temporal_transcode_error::readerStart(ReaderStatus::reading)
                    .is(TemporalTranscodeError::readerStart));
    EXPECT_EQ(Error::of(TemporalTranscodeError::invalidDimensions).domain(),
              "TemporalTranscodeError");
    EXPECT_EQ(Error::of(TemporalTranscodeError::writerSetup).localizedDescription(),
              "The output movie could not be prepared.");
    EXPECT_EQ(Error::of(TemporalTranscodeError::writerFailed).localizedDescription(),
              "Writing the transcoded movie failed.");
    EXPECT_EQ(Error::of(TemporalTranscodeError::invalidDimensions).localizedDescription(),
              "The video has invalid dimensions and cannot be used.");
}

} // namespace
} // namespace plindo
