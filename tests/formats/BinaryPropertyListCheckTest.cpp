/*
 * Checks BinaryPropertyListCheck::isReadable against hand-built binary property lists. binaryPlist
 * lays the objects out after the header, followed by a one-byte offset table and a trailer. Each
 * Case pairs a byte array with the verdict it should get, and a parameterized suite runs them all.
 * A separate test checks the optional nesting cap.
 */
#include "formats/BinaryPropertyListCheck.h"

#include <QList>
#include <gtest/gtest.h>

namespace plindo {
namespace {

// A binary property list of the given objects (1-byte offsets and references, top object 0),
// laid out as the format has it: header, objects, offset table, 32-byte trailer.
QByteArray binaryPlist(const QList<QByteArray>& objects) {
    // Each offset is stored in one byte, so the header plus all objects must stay under 256 bytes.
    QByteArray data("bplist00");
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        offsets.append(char(data.size()));
        data.append(object);
    }
    const int table = int(data.size());
    data.append(offsets);
    // The trailer holds six zero bytes, offset size 1 and reference size 1, then three 8-byte
    // big-endian values: the object count, top object 0 and the offset table's position. Only
    // their low bytes are set.
    data.append(QByteArray(6, '\0')).append(char(1)).append(char(1));
    data.append(QByteArray(7, '\0')).append(char(objects.size()));
    data.append(QByteArray(8, '\0'));
    data.append(QByteArray(7, '\0')).append(char(table));
    return data;
}

// Nested one-element arrays, `levels` deep, ending in an empty array.
QByteArray nestedArrays(int levels) {
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects << QByteArray("\xA1").append(char(i + 1));
    objects << QByteArray("\xA0");
    return binaryPlist(objects);
}

struct Case {
    const char* name;
    QByteArray data;
    bool readable;
};

// Each Case becomes one test, named from its name field by the lambda at the end of the
// instantiation.
class BinaryPropertyListCheckTable : public ::testing::TestWithParam<Case> {};

TEST_P(BinaryPropertyListCheckTable, judgesTheFile) {
    EXPECT_EQ(BinaryPropertyListCheck::isReadable(GetParam().data), GetParam().readable);
}

// good is a dictionary with one entry whose key is object 1 and value is object 2. The
// truncatedTrailer and wrongHeader cases derive from it by cutting or replacing bytes.
const QByteArray good = binaryPlist(
    {QByteArray("\xD1\x01\x02", 3), QByteArray("\x51k", 2), QByteArray("\x62\0a\0b", 5)});

INSTANTIATE_TEST_SUITE_P(
    Files, BinaryPropertyListCheckTable,
    ::testing::Values(Case{"good", good, true},
                      // An array that holds itself.
                      Case{"cycle", binaryPlist({QByteArray("\xA1\x00", 2)}), false},
                      // Two arrays holding each other.
                      Case{"cycleOfTwo",
                           binaryPlist({QByteArray("\xA1\x01", 2), QByteArray("\xA1\x00", 2)}),
                           false},
                      Case{"nulInAscii",
                           binaryPlist({QByteArray("\xA1\x01", 2), QByteArray("\x53"
                                                                              "a\0b",
                                                                              4)}),
                           false},
                      Case{"nulInUtf16",
                           binaryPlist({QByteArray("\xA1\x01", 2), QByteArray("\x62\0a\0\0", 5)}),
                           false},
                      // Unreferenced strings are looked at too.
                      Case{"nulInUnreferencedString",
                           binaryPlist({QByteArray("\xA0"), QByteArray("\x52\0\0", 3)}), false},
                      Case{"truncatedTrailer", good.left(good.size() - 1), false},
                      Case{"keyNotString",
                           binaryPlist({QByteArray("\xD1\x01\x02", 3), QByteArray("\x10\x05", 2),
                                        QByteArray("\x51v", 2)}),
                           false},
                      // A string longer than the room left before the trailer.
                      Case{"stringPastEnd",
                           binaryPlist({QByteArray("\x5F\x10\x7F"
                                                   "ab",
                                                   5)}),
                           false},
                      Case{"wrongHeader", QByteArray(good).replace(0, 8, "bplist01"), false},
                      Case{"referenceOutOfRange", binaryPlist({QByteArray("\xA1\x07", 2)}), false}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// At a cap of 4, a chain of 4 arrays passes and a chain of 5 fails; with no cap given, 100 levels
// are still accepted.
TEST(BinaryPropertyListCheck, capsNestingAtTheGivenDepth) {
    EXPECT_TRUE(BinaryPropertyListCheck::isReadable(nestedArrays(4), 4));
    EXPECT_FALSE(BinaryPropertyListCheck::isReadable(nestedArrays(5), 4));
    EXPECT_TRUE(BinaryPropertyListCheck::isReadable(nestedArrays(100)));
}

} // namespace
} // namespace plindo
