/*
 * Tests AerialRegistryEntry, which packs an asset ID, a size, a modification time and a name into
 * one '|'-separated string and unpacks it again. formatTime must give the shortest text that
 * parses back to the same double while always keeping a fractional part. split drops empty pieces
 * and keeps everything after the third separator as one piece, so names may contain '|'. decode
 * rejects anything short of four pieces with an integer size and a numeric time.
 */
#include "live/AerialRegistryEntry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace plindo {
namespace {

// The cases include whole numbers, which still get ".0", and 1e22, which is written out in full
// with no exponent.
TEST(AerialRegistryEntry, timeIsShortestRoundTripWithFractionalPart) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {1700000000.0, "1700000000.0"},
        {1700000000.5, "1700000000.5"},
        {1700000000.123, "1700000000.123"},
        {0.1, "0.1"},
        {-1.0, "-1.0"},
        {0.0, "0.0"},
        {1e22, "10000000000000000000000.0"},
    };
    for (const auto& c : cases) {
        const QString text = AerialRegistryEntry::formatTime(c.seconds);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        // The text must also parse back exactly, so no precision is lost.
        EXPECT_EQ(text.toDouble(), c.seconds) << c.text;
    }
}

TEST(AerialRegistryEntry, encodesTheFourFieldsInOrder) {
    const AerialRegistryEntry entry{QStringLiteral("ID"), 1234, 1700000000.25,
                                    QStringLiteral("My | clip")};
    EXPECT_EQ(entry.encoded(), QStringLiteral("ID|1234|1700000000.25|My | clip"));
    const std::optional<AerialRegistryEntry> back = AerialRegistryEntry::decode(entry.encoded());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->assetID, "ID");
    EXPECT_EQ(back->size, 1234);
    EXPECT_EQ(back->modificationTime, 1700000000.25);
    EXPECT_EQ(back->name, "My | clip");
}

TEST(AerialRegistryEntry, splitSkipsEmptyPiecesAndKeepsTheRestWhole) {
    const struct {
        const char* value;
        QStringList pieces;
    } cases[] = {
        {"A|1|2.0|name", {"A", "1", "2.0", "name"}},
        {"A|1|2.0|", {"A", "1", "2.0"}}, // empty name: three pieces
        {"A|1|2.0", {"A", "1", "2.0"}},
        {"A|1|2.0|a|b||c", {"A", "1", "2.0", "a|b||c"}},
        {"A|1|2.0||name", {"A", "1", "2.0", "|name"}}, // rest after the third separator
        {"||A||1|2.0|x", {"A", "1", "2.0", "x"}},      // leading and doubled separators
        {"", {}},
        {"|||", {}},
        {"A", {"A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AerialRegistryEntry::split(QString::fromLatin1(c.value)), c.pieces) << c.value;
}

TEST(AerialRegistryEntry, decodeNeedsFourPiecesAndNumbers) {
    // Each of these fails decode: a missing or empty name, a non-numeric size or time, or a
    // fractional size.
    for (const char* bad : {"A|1|2.0|", "A|x|2.0|n", "A|1|t|n", "A|1.5|2.0|n", "A|1|2.0"})
        EXPECT_FALSE(AerialRegistryEntry::decode(QString::fromLatin1(bad))) << bad;
    const std::optional<AerialRegistryEntry> fallback =
        AerialRegistryEntry::decode(QStringLiteral("A|-1|-1.0|n"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->size, -1);
    EXPECT_EQ(fallback->modificationTime, -1.0);
}

} // namespace
} // namespace plindo
