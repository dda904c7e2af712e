/*
 * Tests the HEVC SPS reader and the temporal-layer sample groups made from a list of samples.
 * groupBoxes is checked field by field: the tscl description holds one fixed-length entry per
 * layer with profile, level and rates, and the sbgp runs map samples to layers and to tsas access
 * groups. addToMovie is run on a real seed movie. The tests check that repeating it is idempotent,
 * and that a moov followed by other data is replaced by a free box instead of being duplicated.
 */
#include "live/TemporalLayerGroups.h"

#include "live/HevcSps.h"
#include "live/TemporalScalabilityProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using mp4::fourcc;
using mp4::readU16;
using mp4::readU32;

// An SPS of a Main 10, level 4.1 stream (as x265 writes it) with two temporal sub-layers and no
// per-layer profile.
QByteArray twoLayerSps() {
    return QByteArray::fromHex("42010202200000030090000003000003007b0000a003c08010e4d965652b2c92657"
                               "35010101040000003004000000f02");
}

// Decodes a version-0 sbgp payload: 4 bytes of version and flags, then the grouping type at offset
// 4 and the run count at offset 8. After that come 8-byte runs, each a sample count followed by a
// group description index. No bounds are checked, so the box must be well formed.
std::vector<std::pair<uint32_t, uint32_t>> runs(const mp4::Box& sbgp) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const char* p = sbgp.payload.constData();
    const uint32_t count = readU32(p + 8);
    for (uint32_t i = 0; i < count; ++i)
        out.emplace_back(readU32(p + 12 + 8 * i), readU32(p + 16 + 8 * i));
    return out;
}

// The two-layer SPS must give level 123 both for the whole stream and for sub-layer 0, which has
// no profile of its own.
TEST(HevcSps, ReadsLayersNestingAndProfile) {
    const auto sps = HevcSps::parse(twoLayerSps());
    ASSERT_TRUE(sps);
    EXPECT_EQ(sps->maxSubLayers, 2);
    EXPECT_FALSE(sps->temporalIdNesting);
    EXPECT_EQ(sps->general.profileIdc, 2);
    EXPECT_EQ(sps->general.compatibilityFlags, 0x20000000u);
    EXPECT_EQ(sps->general.levelIdc, 123);
    EXPECT_EQ(sps->forLayer(0).levelIdc, 123);
    // A two-byte input is too short to hold an SPS and must be refused.
    EXPECT_FALSE(HevcSps::parse(QByteArray::fromHex("4001")));
}

TEST(TemporalLayerGroups, OneEntryPerLayerAndRunsOfSamples) {
    // Decode order of a mini-GOP pattern at 60 fps (timescale 600): I P B b b P B b b.
    const int tids[] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
    const int types[] = {20, 1, 1, 2, 2, 1, 1, 2, 2};
    std::vector<TemporalLayerGroups::Sample> samples;
    for (int i = 0; i < 9; ++i)
        samples.push_back({1000, i * 10, i * 10, tids[i], types[i]});
    const auto sps = HevcSps::parse(twoLayerSps());
    ASSERT_TRUE(sps);
    const auto boxes = TemporalLayerGroups::groupBoxes(samples, 600, 90, *sps);
    // There are four boxes in order: the tscl description, the tscl sample-to-group runs, the tsas
    // description and the tsas runs.
    ASSERT_EQ(boxes.size(), 4u);

    const mp4::Box& tscl = boxes[0];
    EXPECT_EQ(tscl.type, fourcc("sgpd"));
    // The 16-byte header holds version and flags, grouping type, default entry length (20) and
    // entry count (2). The two 20-byte entries follow it.
    ASSERT_EQ(tscl.payload.size(), 16 + 2 * 20);
    const char* p = tscl.payload.constData();
    EXPECT_EQ(uint8_t(p[0]), 1); // version 1: fixed-length entries
    EXPECT_EQ(readU32(p + 4), fourcc("tscl"));
    EXPECT_EQ(readU32(p + 8), 20u);
    EXPECT_EQ(readU32(p + 12), 2u);
    for (int layer = 0; layer < 2; ++layer) {
        const char* e = p + 16 + 20 * layer;
        EXPECT_EQ(uint8_t(e[0]), layer);
        EXPECT_EQ(uint8_t(e[1]), 2); // space 0, main tier, Main 10
        EXPECT_EQ(uint8_t(e[12]), 123);
        // 0.15 s of media: 5 (layer 0) and 9 (both) frames; rates in 1/256 frames per second.
        const int frames = layer == 0 ? 5 : 9;
        // Worked values: layer 0 gives round(5 × 256 / 0.15) = 8533, and both layers together give
        // round(9 × 256 / 0.15) = 15360.
        EXPECT_EQ(readU16(e + 18), uint16_t(std::lround(frames * 256 / 0.15)));
        // Kilobits per second: layer 0 gives round(5 × 8 / 0.15) = 267, and both layers give 480.
        EXPECT_EQ(readU16(e + 15), uint16_t(std::lround(frames * 8.0 / 0.15))); // kbit/s
    }

    EXPECT_EQ(boxes[1].type, fourcc("sbgp"));
    EXPECT_EQ(readU32(boxes[1].payload.constData() + 4), fourcc("tscl"));
    // The tids 0,0,0,1,1,0,0,1,1 collapse into runs. Group index 0 means no group, so layer n uses
    // index n + 1.
    const std::vector<std::pair<uint32_t, uint32_t>> layerRuns = {{3, 1}, {2, 2}, {2, 1}, {2, 2}};
    EXPECT_EQ(runs(boxes[1]), layerRuns);

    EXPECT_EQ(readU32(boxes[2].payload.constData() + 4), fourcc("tsas"));
    // Only the layer-1 pictures join the single tsas group (index 1). Every other sample keeps
    // index 0, meaning no group.
    const std::vector<std::pair<uint32_t, uint32_t>> accessRuns = {{3, 0}, {2, 1}, {2, 0}, {2, 1}};
    EXPECT_EQ(runs(boxes[3]), accessRuns);
}

// A small movie of our own (32 × 32, ten frames), kept as a seed of the rewriter's fuzz target.
QByteArray transcodedMovie() {
    // Reads the seed from the source tree named by PLINDO_SOURCE_DIR. It returns an empty array
    // when the file cannot be opened, and the tests then fail at their isEmpty assertion.
    QFile file(QDir(qEnvironmentVariable("PLINDO_SOURCE_DIR"))
                   .filePath("fuzz/corpus/TemporalLayerGroups/transcoded.mov"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Running addToMovie on this seed must leave every byte of the file unchanged.
TEST(TemporalLayerGroups, MarkingAgainGivesTheSameMovie) {
    const QByteArray movie = transcodedMovie();
    ASSERT_FALSE(movie.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("movie.mov");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(movie);
    file.close();
    ASSERT_TRUE(TemporalLayerGroups::addToMovie(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), movie);
}

TEST(TemporalLayerGroups, MoovThatDoesNotEndTheFileIsReplacedByAFreeBox) {
    const QByteArray movie = transcodedMovie();
    ASSERT_FALSE(movie.isEmpty());
    QByteArray freeBox;
    mp4::appendU32(freeBox, 12);
    // A 12-byte free box: its 8-byte header plus the four bytes "1234".
    freeBox.append("free1234");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray toTheEnd;
    // A size-0 box after moov runs to the end of the file.
    mp4::appendU32(toTheEnd, 0);
    toTheEnd.append("skip1234");
    for (const Case& c :
         {Case{"box after moov", movie + freeBox}, Case{"size-0 box after moov", movie + toTheEnd},
          Case{"six stray bytes after moov", movie + "abcdef"}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("movie.mov");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        ASSERT_TRUE(TemporalLayerGroups::addToMovie(path)) << c.name;
        // The second pass checks that a file already rewritten in place is accepted again and does
        // not gain another moov.
        ASSERT_TRUE(TemporalLayerGroups::addToMovie(path)) << c.name;
        EXPECT_TRUE(TemporalScalabilityProbe::hasSampleGroups(path)) << c.name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        // Exactly one "moov" must remain, because the old moov is turned into a free box and not
        // left next to the new one.
        EXPECT_EQ(after.count("moov"), 1) << c.name;
        // The stray tail must not survive as part of the file's readable content.
        EXPECT_FALSE(after.contains("abcdef")) << c.name;
    }
}

} // namespace
} // namespace plindo
