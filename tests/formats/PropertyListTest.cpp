/*
 * Tests how PropertyList parses XML and binary property lists into QVariant trees, and what it
 * refuses. plistBytes from the catalog fixture writes a value in either format. Hand-built binary
 * lists cover depth, cycles and strings holding NUL. readFile is checked against its size limit, a
 * missing file and a normal file.
 */
#include "formats/PropertyList.h"

#include "catalog/PlistFixture.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Runs each parameterized test once per format listed in the instantiation below.
class BothFormats : public testing::TestWithParam<PlistFormat> {};

TEST_P(BothFormats, ConvertsEveryValueType) {
    // One value of every type. "big" does not fit in 32 bits and "text" holds non-ASCII
    // characters, so both must survive the round trip unchanged.
    const QVariantMap value{{"text", QString::fromUtf8("Grüße ✓")},
                            {"count", qint64(42)},
                            {"negative", qint64(-7)},
                            {"big", qint64(5'000'000'000)},
                            {"ratio", 0.25},
                            {"flag", true},
                            {"bytes", QByteArray("\x00\x01\x02", 3)},
                            {"list", QVariantList{"a", qint64(1), QVariantMap{{"nested", "yes"}}}},
                            {"empty", QVariantMap{}}};
    const auto parsed = PropertyList::parse(plistBytes(value, GetParam()));
    ASSERT_TRUE(parsed.has_value());
    const QVariantMap map = parsed->toMap();
    EXPECT_EQ(map.value("text").toString(), QString::fromUtf8("Grüße ✓"));
    // Integers come back as qint64 and data as QByteArray rather than int or string, and an empty
    // dictionary stays a map.
    EXPECT_EQ(map.value("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("count").toLongLong(), 42);
    EXPECT_EQ(map.value("negative").toLongLong(), -7);
    EXPECT_EQ(map.value("big").toLongLong(), 5'000'000'000);
    EXPECT_DOUBLE_EQ(map.value("ratio").toDouble(), 0.25);
    EXPECT_EQ(map.value("flag").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("flag").toBool());
    EXPECT_EQ(map.value("bytes").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x00\x01\x02", 3));
    const QVariantList list = map.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].toMap().value("nested").toString(), "yes");
    EXPECT_EQ(map.value("empty").typeId(), QMetaType::QVariantMap);
}

TEST_P(BothFormats, RefusesNestingBeyondTheCap) {
    // nested(n) wraps a one-key map in n lists, so it holds n + 1 containers. Both checks keep a
    // margin from maximumDepth, so they hold however the boundary itself is counted.
    auto nested = [](int depth) {
        QVariant value = QVariantMap{{"leaf", "x"}};
        for (int i = 0; i < depth; ++i)
            value = QVariantList{value};
        return value;
    };
    EXPECT_TRUE(
        PropertyList::parse(plistBytes(nested(PropertyList::maximumDepth - 2), GetParam())));
    EXPECT_FALSE(
        PropertyList::parse(plistBytes(nested(PropertyList::maximumDepth + 5), GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Formats, BothFormats,
                         testing::Values(PlistFormat::xml, PlistFormat::binary));

TEST(PropertyList, DeepXmlIsRefusedBeforeParsing) {
    // Far deeper than any stack could take if parsed recursively.
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Opening tags only, never closed; a recursive parser would need one stack frame per level.
    for (int i = 0; i < 200000; ++i)
        xml += "<array>";
    EXPECT_FALSE(PropertyList::parse(xml).has_value());
}

// A binary list of `count` arrays, each holding the next, written by hand.
QByteArray deepBinaryPlist(quint32 count) {
    // One-byte references cannot reach past object 255, so offsets and references here are four
    // bytes each.
    QByteArray data("bplist00");
    QList<quint32> offsets;
    auto put32 = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xFF));
    };
    for (quint32 i = 0; i < count; ++i) {
        offsets.append(quint32(data.size()));
        // Each array but the last holds a four-byte reference to the next, and the last is empty.
        // 200000 arrays of 5 bytes take about 1 MB, well within a 32-bit offset.
        if (i + 1 < count) {
            data.append(char(0xA1));
            put32(data, i + 1);
        } else {
            data.append(char(0xA0));
        }
    }
    const quint32 table = quint32(data.size());
    for (quint32 offset : offsets)
        put32(data, offset);
    data.append(QByteArray(6, '\0'));
    data.append(char(4)); // offset size
    data.append(char(4)); // reference size
    // Each of the three 64-bit trailer fields (object count, top object 0, offset table position)
    // is written as two 32-bit halves, high half first.
    for (quint64 v : {quint64(count), quint64(0), quint64(table)}) {
        put32(data, quint32(v >> 32));
        put32(data, quint32(v));
    }
    return data;
}

TEST(PropertyList, DeepBinaryListsGiveNoneWithoutCrashing) {
    EXPECT_TRUE(PropertyList::parse(deepBinaryPlist(10)).has_value());
    // Ten levels parse; 200000 must be refused without overflowing the stack.
    EXPECT_FALSE(PropertyList::parse(deepBinaryPlist(200000)).has_value());
}

// A binary list from hand-written objects (one-byte references and offsets), object 0 on top.
QByteArray binaryPlist(const QList<QByteArray>& objects) {
    // Same layout as deepBinaryPlist but with one-byte fields, so the objects must end before byte
    // 256.
    QByteArray data("bplist00");
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        offsets.append(char(data.size()));
        data.append(object);
    }
    const int table = int(data.size());
    data.append(offsets);
    data.append(QByteArray(6, '\0'));
    data.append(char(1)); // offset size
    data.append(char(1)); // reference size
    data.append(QByteArray(7, '\0')).append(char(objects.size()));
    data.append(QByteArray(8, '\0'));
    data.append(QByteArray(7, '\0')).append(char(table));
    return data;
}

TEST(PropertyList, RefusesWhatTheParserLibraryWouldAssertOn) {
    // Sanity: the hand-written form parses when well-formed.
    const auto good = PropertyList::parse(binaryPlist(
        {QByteArray("\xD1\x01\x02", 3), QByteArray("\x51k", 2), QByteArray("\x51v", 2)}));
    ASSERT_TRUE(good.has_value());
    // good is the one-entry dictionary {"k": "v"}.
    EXPECT_EQ(good->toMap().value("k").toString(), "v");
    // A dictionary key that is a number, not a string.
    EXPECT_FALSE(PropertyList::parse(binaryPlist(
        {QByteArray("\xD1\x01\x02", 3), QByteArray("\x10\x05", 2), QByteArray("\x51v", 2)})));
    // Strings holding NUL, in both string encodings and in XML.
    EXPECT_FALSE(PropertyList::parse(binaryPlist({QByteArray("\x53"
                                                             "a\0b",
                                                             4)})));
    EXPECT_FALSE(PropertyList::parse(binaryPlist({QByteArray("\x62\0a\0\0", 5)})));
    // The XML forms carry NUL as a decimal reference, as a hexadecimal reference and as a raw
    // byte. The explicit length keeps the bytes after the raw NUL, which a C string would drop.
    EXPECT_FALSE(PropertyList::parse("<plist><string>a&#0;b</string></plist>"));
    EXPECT_FALSE(PropertyList::parse("<plist><string>a&#x00;b</string></plist>"));
    EXPECT_FALSE(PropertyList::parse(QByteArray("<plist><string>a\0b</string></plist>", 34)));
    // A reference cycle.
    EXPECT_FALSE(PropertyList::parse(binaryPlist({QByteArray("\xA1\x00", 2)})));
}

TEST(PropertyList, GarbageEmptyAndOversizedInputsGiveNone) {
    // Empty input, non-plist text, a binary header with too few bytes for a trailer and unclosed
    // XML all give none rather than a partial value.
    EXPECT_FALSE(PropertyList::parse({}).has_value());
    EXPECT_FALSE(PropertyList::parse("hello").has_value());
    EXPECT_FALSE(PropertyList::parse("bplist00\x01\x02").has_value());
    EXPECT_FALSE(PropertyList::parse("<plist><dict><key>a</key>").has_value());

    QTemporaryDir dir;
    const QString big = dir.filePath("big.plist");
    QByteArray padded = plistBytes(QVariantList{"a"});
    // The content before the padding is a valid list, while padding with maximumFileSize spaces
    // pushes the file over the limit, so the refusal here comes from the size.
    padded.append(QByteArray(PropertyList::maximumFileSize, ' '));
    writeFile(big, padded);
    EXPECT_FALSE(PropertyList::readFile(big).has_value());
    EXPECT_FALSE(PropertyList::readFile(dir.filePath("missing.plist")).has_value());
    const QString small = dir.filePath("small.plist");
    writeFile(small, plistBytes(QVariantList{"a"}, PlistFormat::binary));
    // A small binary file reads back as the same one-string list.
    EXPECT_EQ(PropertyList::readFile(small), std::optional<QVariant>(QVariantList{"a"}));
}

} // namespace
