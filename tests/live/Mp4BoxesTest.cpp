/*
 * Tests the MP4 box parser and serializer. They build byte streams by hand with the two header
 * helpers, then check that parseBoxes rebuilds the box tree and that serialize writes the same
 * bytes back. They also check the size-0 and 64-bit size forms, and that parseBoxes returns an
 * empty result for sizes that do not fit and for nesting deeper than maxDepth.
 */
#include "live/Mp4Boxes.h"

#include <gtest/gtest.h>

namespace plindo::mp4 {
namespace {

// Wraps a payload in a box with a 32-bit big-endian size that counts the 8-byte header. For
// example, box("stco", "abcd") is 12 bytes long and its size field is 12.
QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray out;
    appendU32(out, uint32_t(payload.size() + 8));
    out.append(type, 4);
    return out + payload;
}

// Builds the 64-bit form: a size field of 1 means a 64-bit size follows the type, and that size
// counts the full 16-byte header. A 3-byte payload therefore gives a size of 19.
QByteArray box64(const char* type, const QByteArray& payload) {
    QByteArray out;
    appendU32(out, 1);
    out.append(type, 4);
    appendU64(out, uint64_t(payload.size() + 16));
    return out + payload;
}

TEST(Mp4Boxes, ParsesContainersAndRoundTripsBytes) {
    // The 12 bytes of 0x01 in stsz make a payload that can be picked out exactly further down.
    const QByteArray stbl = box("stbl", box("stsz", QByteArray(12, '\1')) + box("stco", "abcd"));
    const QByteArray moov =
        box("moov", box("mvhd", "x") + box("trak", box("mdia", box("minf", stbl))));
    const auto boxes = parseBoxes(moov);
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->size(), 1u);
    // The descendant path starts below moov, because the search begins from the moov box itself.
    const Box* stsz = (*boxes)[0].descendant(
        {fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("stbl"), fourcc("stsz")});
    ASSERT_TRUE(stsz);
    EXPECT_EQ(stsz->payload, QByteArray(12, '\1'));
    // Serializing the parsed tree must give back the input byte for byte, including every size
    // field.
    EXPECT_EQ(serialize((*boxes)[0]), moov);
}

// A size of 0 marks the last box, which runs to the end of its parent. Here the free box's payload
// is whatever bytes are left after its 8-byte header.
TEST(Mp4Boxes, SizeZeroRunsToTheEndOfTheParent) {
    QByteArray last;
    appendU32(last, 0);
    last.append("free");
    last.append("tail bytes");
    const auto boxes = parseBoxes(box("mvhd", "x") + last);
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->size(), 2u);
    EXPECT_EQ((*boxes)[1].type, fourcc("free"));
    EXPECT_EQ((*boxes)[1].payload, QByteArray("tail bytes"));
}

TEST(Mp4Boxes, SixtyFourBitSizeIsHonoured) {
    // The outer trak uses the 64-bit header, so the parser must skip 16 header bytes and still
    // find its tkhd child. The empty udta box after it checks that parsing goes on past the 64-bit
    // box.
    const auto boxes = parseBoxes(box64("trak", box("tkhd", "abc")) + box("udta", ""));
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->size(), 2u);
    ASSERT_EQ((*boxes)[0].children.size(), 1u);
    EXPECT_EQ((*boxes)[0].children[0].payload, QByteArray("abc"));
}

// Each input must be refused for a different reason. tooLarge claims 100 bytes but only 8 exist.
// tooSmall claims 4 bytes, less than its own header. huge64 claims UINT64_MAX. "abc" is shorter
// than any header. The last input cuts the 9-byte trak to 7 bytes, so moov's payload cannot hold a
// child header.
TEST(Mp4Boxes, RefusesSizesThatDoNotFit) {
    QByteArray tooLarge;
    appendU32(tooLarge, 100);
    tooLarge.append("moov");
    QByteArray tooSmall;
    appendU32(tooSmall, 4);
    tooSmall.append("moov");
    QByteArray huge64;
    appendU32(huge64, 1);
    huge64.append("moov");
    appendU64(huge64, UINT64_MAX);
    for (const QByteArray& bytes :
         {tooLarge, tooSmall, huge64, QByteArray("abc"), box("moov", box("trak", "x").left(7))})
        EXPECT_FALSE(parseBoxes(bytes)) << bytes.toHex().toStdString();
}

// Ten thousand traks around one stbl make 10,001 levels. The parser must give up rather than
// recurse that deep.
TEST(Mp4Boxes, DeepNestingIsRefusedWithoutRecursingFurther) {
    QByteArray nested = box("stbl", "");
    for (int i = 0; i < 10'000; ++i)
        nested = box("trak", nested);
    EXPECT_FALSE(parseBoxes(nested));

    QByteArray shallow = box("stbl", "");
    // One stbl plus maxDepth − 1 traks gives exactly maxDepth levels, which must still parse, so
    // the limit counts nesting levels inclusively.
    for (int i = 1; i < maxDepth; ++i)
        shallow = box("trak", shallow);
    EXPECT_TRUE(parseBoxes(shallow));
}

} // namespace
} // namespace plindo::mp4
