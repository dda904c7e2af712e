// Old-style text strings files: encodings, escapes, comments, and what makes a file unreadable.

#include "formats/StringsFile.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace plindo;

namespace {

// The WriteBom flag puts a byte order mark in front of the text, so the cases below cover marked
// UTF-8 and both UTF-16 byte orders; the unmarked UTF-8 case uses toUtf8 instead.
QByteArray encoded(const QString& text, QStringEncoder::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

TEST(StringsFile, ReadsEveryEncodingTheSystemReads) {
    const QString text =
        QStringLiteral("/* names */\n\"K\" = \"Kauaï\";\n// more\n\"L\"=\"Lac\";\n");
    // Both comment styles drop out, and spacing around "=" does not matter: "L"="Lac" parses like
    // the spaced entry.
    const QVariantMap expected{{"K", QStringLiteral("Kauaï")}, {"L", "Lac"}};
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a mark", encoded(text, QStringEncoder::Utf8)},
        {"UTF-16 little-endian with a mark", encoded(text, QStringEncoder::Utf16LE)},
        {"UTF-16 big-endian with a mark", encoded(text, QStringEncoder::Utf16BE)},
    };
    for (const auto& c : cases) {
        // All four cases share one expectation, so the trace names the encoding that failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StringsFile::parse(c.bytes), expected);
    }
}

// Covers escapes, a bare unquoted token, a key alone that maps to itself, empty input, and a
// repeated key where the later value wins.
TEST(StringsFile, EntriesAndEscapes) {
    const struct {
        const char* text;
        QVariantMap expected;
    } cases[] = {
        {R"("a" = "x\ny\t\"q\"\\";)", {{"a", "x\ny\t\"q\"\\"}}},
        {R"("u" = "\U00e9\U4E2D";)", {{"u", QString::fromUtf8("é中")}}},
        {R"("o" = "\101\60";)", {{"o", "A0"}}},
        {R"(bare = word.v2;)", {{"bare", "word.v2"}}},
        {R"("self";)", {{"self", "self"}}},
        {"", {}},
        {"  /* only a comment */ ", {}},
        {R"("k" = "first"; "k" = "second";)", {{"k", "second"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringsFile::parse(QByteArray(c.text)), c.expected);
    }
}

TEST(StringsFile, MalformedFilesAreUnreadable) {
    for (const char* text :
         {R"("a" = "b")", R"("a" "b";)", R"("a" = "unterminated;)", R"("a" = "b"; /* open)",
          R"(= "b";)", R"("a" = ;)", R"("a" = "\U12";)", "\"a\" = \"b\\", "\xC3\x28"}) {
        SCOPED_TRACE(text);
        // An empty file parses to an empty map, so a failure has to show as a false result rather
        // than as an empty map.
        EXPECT_FALSE(StringsFile::parse(QByteArray(text)));
    }
    // The explicit length of 4 keeps the embedded zero byte, where the char* constructor would
    // stop.
    EXPECT_FALSE(StringsFile::parse(QByteArray("\xFF\xFE\x00\xD8", 4))) << "a lone surrogate";
}
