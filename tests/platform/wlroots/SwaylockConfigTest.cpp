/*
 * Tests SwaylockConfig, which reads and rewrites the image line of a swaylock config file.
 * withImageLine puts one image line where the first one stood, drops the rest and keeps every
 * other line. imageLine writes a file name so that imageIn reads the same name back. setImage and
 * image apply this to the file under the given config folder, keeping the file's mode.
 */
#include "platform/wlroots/SwaylockConfig.h"

#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plindo::wlroots;

namespace {

const QString home = QStringLiteral("/home/ann");

QString read(const QString& path) {
    return QString::fromUtf8(plindo::test::readAll(path));
}

} // namespace

TEST(SwaylockConfig, ReplacesOnlyTheImageLines) {
    const QString line = QStringLiteral("image=/p/new.png");
    struct Case {
        const char* name;
        QString before;
        QString after;
    };
    // Per-output lines such as image=HDMI-A-1:/a.png are removed too, an indented line counts, a
    // commented one does not, and a missing final newline is added before appending.
    const Case cases[] = {
        {"no file", "", "image=/p/new.png\n"},
        {"no image line: appended", "# mine\ncolor=101010\n",
         "# mine\ncolor=101010\nimage=/p/new.png\n"},
        {"one image line: replaced in place", "# mine\nimage=/p/old.png\nscaling=fill\n",
         "# mine\nimage=/p/new.png\nscaling=fill\n"},
        {"every output's line gives way to one",
         "image=HDMI-A-1:/a.png\n# keep\nimage=DP-1:/b.png\nimage=/c.png\nshow-failed-attempts\n",
         "image=/p/new.png\n# keep\nshow-failed-attempts\n"},
        {"an indented line is one too", "  image=/old.png\n", "image=/p/new.png\n"},
        {"a comment naming an image stays", "#image=/old.png\n",
         "#image=/old.png\nimage=/p/new.png\n"},
        {"no final newline", "color=000000", "color=000000\nimage=/p/new.png\n"},
        {"blank lines stay", "a\n\n\nimage=/x\n\n", "a\n\n\nimage=/p/new.png\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwaylockConfig::withImageLine(c.before, line), c.after) << c.name;
}

TEST(SwaylockConfig, WritesEveryFileNameSoSwaylockReadsItBack) {
    struct Case {
        QString path;
        QString line; // empty: refused
    };
    // A plain path is written bare; any other character gets the colon prefix and single quotes,
    // an embedded quote becomes '\'', and a newline or an empty name is refused.
    const Case cases[] = {
        {"/home/ann/Pictures/lake.png", "image=/home/ann/Pictures/lake.png"},
        {"/p/Été 2024/x.jpg", "image=:'/p/Été 2024/x.jpg'"},
        {"/p/a:b.png", "image=:'/p/a:b.png'"},
        {"/p/$(touch pwned).png", "image=:'/p/$(touch pwned).png'"},
        {"/p/`id`.png", "image=:'/p/`id`.png'"},
        {"/p/it's.png", "image=:'/p/it'\\''s.png'"},
        {"/p/~x;y&z|w.png", "image=:'/p/~x;y&z|w.png'"},
        {"/p/two\nlines.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto line = SwaylockConfig::imageLine(c.path);
        if (c.line.isEmpty()) {
            EXPECT_FALSE(line) << c.path.toStdString();
            continue;
        }
        ASSERT_TRUE(line) << c.path.toStdString();
        EXPECT_EQ(line.value(), c.line);
        // Reading the written line back must give the original name, so writing and reading agree
        // on every case.
        EXPECT_EQ(SwaylockConfig::imageIn(line.value() + QLatin1Char('\n'), home), c.path);
    }
}

TEST(SwaylockConfig, ReadsThePictureOfEveryOutput) {
    struct Case {
        const char* text;
        std::optional<QString> image;
    };
    // Only a line without an output prefix counts, and the last one wins. A leading tilde becomes
    // the home folder, and double quotes and backslash escapes are undone. A variable, a command
    // substitution or an unclosed quote gives no picture.
    const Case cases[] = {
        {"", std::nullopt},
        {"color=000000\n", std::nullopt},
        {"image=/a.png\n", "/a.png"},
        {"image=DP-1:/a.png\n", std::nullopt},
        {"image=DP-1:/a.png\nimage=/b.png\n", "/b.png"},
        {"image=:/c d.png\n", std::nullopt}, // a shell splits it
        {"image=~/Pictures/x.png\n", "/home/ann/Pictures/x.png"},
        {"image=\"/p/a b.png\"\n", "/p/a b.png"},
        {"image=/p/a\\ b.png\n", "/p/a b.png"},
        {"image=$HOME/x.png\n", std::nullopt},
        {"image=/p/$(id).png\n", std::nullopt},
        {"image='/unterminated\n", std::nullopt},
        {"# image=/commented.png\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwaylockConfig::imageIn(QString::fromUtf8(c.text), home), c.image) << c.text;
}

TEST(SwaylockConfig, CreatesTheFileAndKeepsThePersonsOwn) {
    QTemporaryDir dir;
    const SwaylockConfig config(dir.path() + QStringLiteral("/config"), home);
    EXPECT_EQ(config.path(), dir.path() + QStringLiteral("/config/swaylock/config"));
    // The outer result says the read worked; the inner optional holds the picture, if any.
    ASSERT_TRUE(config.image());
    EXPECT_EQ(config.image().value(), std::nullopt) << "no file";

    ASSERT_TRUE(config.setImage(QStringLiteral("/p/lock.png")));
    EXPECT_EQ(read(config.path()), QStringLiteral("image=/p/lock.png\n"));

    plindo::test::writeFile(config.path(), "# my lock\nimage=/p/old.png\nindicator-radius=80\n");
    ::chmod(QFile::encodeName(config.path()).constData(), 0600);
    // A name with a space is written in the quoted form and replaces the old line in place.
    ASSERT_TRUE(config.setImage(QStringLiteral("/p/a b.png")));
    EXPECT_EQ(read(config.path()),
              QStringLiteral("# my lock\nimage=:'/p/a b.png'\nindicator-radius=80\n"));
    EXPECT_EQ(config.image().value(), QStringLiteral("/p/a b.png"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(config.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the person's mode stays";
    EXPECT_EQ(plindo::test::fileNames(QFileInfo(config.path()).path()),
              QStringList{QStringLiteral("config")})
        << "no temporary file left";

    EXPECT_FALSE(config.setImage(QStringLiteral("/p/a\nb.png")));
    EXPECT_EQ(config.image().value(), QStringLiteral("/p/a b.png"))
        << "a refused name changes nothing";
}
