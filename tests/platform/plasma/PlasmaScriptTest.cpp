/*
 * Tests the JavaScript that PlasmaScript generates by running it in QJSEngine or in
 * StandInDesktops. Literals must evaluate back to the exact text, and set scripts must write every
 * containment's plugin and entries even for paths with quotes, backslashes, line breaks, Unicode
 * separators or embedded code. The read script's printed answer must parse back into the same
 * PlasmaWallpaper list. Answers that are not a list must be refused, and urlOfEntry must read
 * several spellings of an entry as one file URL.
 */
#include "platform/plasma/PlasmaScript.h"

#include "StandInDesktops.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

// Paths that would break out of a script spliced together as text.
const QStringList awkwardPaths{
    QStringLiteral("/home/a/plain.png"),
    QStringLiteral("/home/a/it's \"quoted\".png"),
    QStringLiteral("/home/a/back\\slash\\.png"),
    QStringLiteral("/home/a/new\nline\r.png"),
    QStringLiteral("/home/a/tab\t.png"),
    QStringLiteral("/home/a/Été 東京 🌅.png"),
    QStringLiteral("/home/a/sep\u2028arators\u2029.png"),
    QStringLiteral("/home/a/\"); desktops = null; (\".png"),
    QStringLiteral("/home/a/</script>%20#frag?.png"),
};

// Each awkward path is evaluated as a script on its own; the result must not be an error and must
// equal the original text.
TEST(PlasmaScriptTest, ALiteralReadsBackAsTheSameText) {
    QJSEngine engine;
    for (const QString& text : awkwardPaths) {
        const QJSValue value = engine.evaluate(PlasmaScript::literal(text));
        ASSERT_FALSE(value.isError()) << value.toString().toStdString();
        EXPECT_EQ(value.toString(), text);
        // A raw newline or U+2028 is a line terminator in JavaScript source and would break a
        // string literal, so both must appear escaped.
        EXPECT_FALSE(PlasmaScript::literal(text).contains(QLatin1Char('\n')));
        EXPECT_FALSE(PlasmaScript::literal(text).contains(QChar(0x2028)));
    }
}

TEST(PlasmaScriptTest, SetsEveryDesktopToExactlyTheGivenFile) {
    for (const QString& path : awkwardPaths) {
        const QUrl file = QUrl::fromLocalFile(path);
        for (const PlasmaWallpaper& wallpaper :
             {PlasmaWallpaper::picture(file),
              PlasmaWallpaper::video(file, QUrl::fromLocalFile(path + ".poster.png"))}) {
            test::StandInDesktops desktops;
            // One colour containment and one empty one; after the set, both must carry the
            // wallpaper's plugin and every one of its entries.
            desktops.desktops = {QJsonObject{{"plugin", "org.kde.color"}}, QJsonObject{}};
            ASSERT_TRUE(desktops.run(PlasmaScript::setDesktops(wallpaper)).ok());
            for (int screen = 0; screen < 2; ++screen) {
                EXPECT_EQ(desktops.plugin(screen), wallpaper.plugin);
                for (const auto& [key, value] : wallpaper.entries())
                    EXPECT_EQ(desktops.entry(screen, key), value) << path.toStdString();
                // The shown entry is Image for the image plugin and Movie otherwise; urlOfEntry
                // must turn it back into the exact file URL, spaces, quotes and '#' included.
                const QString shown = desktops.entry(
                    screen, wallpaper.plugin == PlasmaWallpaper::imagePlugin ? "Image" : "Movie");
                EXPECT_EQ(PlasmaWallpaper::urlOfEntry(shown), file) << path.toStdString();
            }
            // Read back through the reading script, it is what was set.
            const Result<QString> printed = desktops.run(PlasmaScript::readDesktops());
            ASSERT_TRUE(printed.ok());
            EXPECT_EQ(PlasmaScript::parseDesktops(printed.value()).value(),
                      QList<PlasmaWallpaper>(2, wallpaper));
        }
    }
}

TEST(PlasmaScriptTest, ReadsBackWhatEachDesktopShows) {
    const QString path = awkwardPaths[5];
    // The Poster here is stored as a bare path rather than a file URL, and the last two
    // containments have no stored entries at all.
    const QJsonArray existing{
        QJsonObject{{"plugin", "org.kde.image"},
                    {"stored", QJsonObject{{"Wallpaper/org.kde.image/General:Image",
                                            QUrl::fromLocalFile(path).toString()}}}},
        QJsonObject{
            {"plugin", "com.plindo.video"},
            {"stored",
             QJsonObject{{"Wallpaper/com.plindo.video/General:Movie", "file:///m/clip.mp4"},
                         {"Wallpaper/com.plindo.video/General:Poster", "/m/clip-poster.png"}}}},
        QJsonObject{{"plugin", "org.kde.color"}},
        QJsonObject{{"plugin", "org.kde.image"}},
    };
    test::StandInDesktops desktops;
    desktops.desktops = existing;
    const Result<QString> printed = desktops.run(PlasmaScript::readDesktops());
    ASSERT_TRUE(printed.ok());
    const Result<QList<PlasmaWallpaper>> read = PlasmaScript::parseDesktops(printed.value());
    ASSERT_TRUE(read.ok());
    const QList<PlasmaWallpaper> expected{
        PlasmaWallpaper::picture(QUrl::fromLocalFile(path)),
        PlasmaWallpaper::video(QUrl::fromLocalFile("/m/clip.mp4"),
                               QUrl::fromLocalFile("/m/clip-poster.png")),
        PlasmaWallpaper{"org.kde.color", {}, {}, {}},
        PlasmaWallpaper{"org.kde.image", {}, {}, {}},
    };
    EXPECT_EQ(read.value(), expected);
    EXPECT_EQ(read.value()[0].shownFile(), QUrl::fromLocalFile(path));
    EXPECT_EQ(read.value()[1].shownFile(), QUrl::fromLocalFile("/m/clip.mp4"));
    // shownFile is empty for the colour plugin and for an image plugin with no Image entry.
    EXPECT_EQ(read.value()[2].shownFile(), std::nullopt);
    EXPECT_EQ(read.value()[3].shownFile(), std::nullopt);
}

TEST(PlasmaScriptTest, AnswersThatAreNotTheListAreErrors) {
    // An empty answer, undefined, an object instead of a list and truncated JSON all fail; an
    // empty list with a trailing newline parses.
    for (const char* printed : {"", "undefined", "{\"plugin\": 1}", "[{\"plugin\""})
        EXPECT_FALSE(PlasmaScript::parseDesktops(QString::fromUtf8(printed)).ok()) << printed;
    EXPECT_TRUE(PlasmaScript::parseDesktops(QStringLiteral("[]\n")).ok());
}

TEST(PlasmaWallpaperTest, EntriesReadAsOneSpellingOfTheFile) {
    const struct {
        const char* entry;
        QUrl url;
    } cases[] = {
        {"", QUrl()},
        {"  ", QUrl()},
        {"file:///a/b.png", QUrl::fromLocalFile("/a/b.png")},
        {"/a/b.png", QUrl::fromLocalFile("/a/b.png")},
        {"file:///a/with%20space%C3%A9.png", QUrl::fromLocalFile("/a/with spaceé.png")},
        {"file:///a/hash%23.png", QUrl::fromLocalFile("/a/hash#.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlasmaWallpaper::urlOfEntry(QString::fromUtf8(c.entry)), c.url) << c.entry;
}

} // namespace
