/*
 * Checks that PlasmaScript builds plasmashell scripts that keep awkward file paths intact, and
 * that its parser reads back what a script prints. Each script runs in a QJSEngine after a prelude
 * that defines desktops() and print(). writeConfig calls are recorded per containment, readConfig
 * answers from a preset store, and runOnDesktops returns those records plus the printed lines. The
 * tests cover literal quoting, then setDesktops writing each plugin's entries, then readDesktops
 * and parseDesktops turning printed JSON back into PlasmaWallpaper values, and finally the
 * spellings of a file that urlOfEntry accepts.
 */
#include "platform/desktop/plasma/PlasmaScript.h"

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

// Runs a script as plasmashell would, against `count` stand-in containments that record what is
// set on them; returns them as [{plugin, group, entries}].
QJsonArray runOnDesktops(const QString& script, int count, const QJsonArray& existing = {}) {
    // A fresh engine per call, so the made and printed globals start empty and nothing carries
    // over between scripts.
    QJSEngine engine;
    // Makes console functions available to the script; the prelude then defines its own print,
    // which records text instead of showing it.
    engine.installExtensions(QJSEngine::ConsoleExtension);
    // %1 is the containment count and %2 the existing array as JSON text, spliced in as a literal.
    // Entries are keyed by the joined group path, a colon, then the key, so writing Image under
    // ['Wallpaper','org.kde.image','General'] records 'Wallpaper/org.kde.image/General:Image'. A
    // containment with no preset item gets plugin org.kde.image and an empty store. Each
    // desktops() call pushes fresh objects onto made.
    const QString prelude = QStringLiteral(R"(
        var made = [];
        var printed = [];
        function print(text) { printed.push(String(text)); }
        function desktops() {
            var list = [];
            for (var i = 0; i < %1; ++i) {
                var before = (%2)[i] || {};
                var d = {screen: i, wallpaperPlugin: before.plugin || "org.kde.image",
                         currentConfigGroup: [], entries: {}, stored: before.stored || {}};
                d.writeConfig = function (k, v) {
                    this.entries[this.currentConfigGroup.join("/") + ":" + k] = v;
                };
                d.readConfig = function (k, fallback) {
                    var key = this.currentConfigGroup.join("/") + ":" + k;
                    return key in this.stored ? this.stored[key] : fallback;
                };
                list.push(d);
                made.push(d);
            }
            return list;
        }
    )")
                                .arg(count)
                                .arg(QString::fromUtf8(QJsonDocument(existing).toJson()));
    // Prelude errors are reported but not fatal, so the script's own error still shows up below.
    const QJSValue loaded = engine.evaluate(prelude);
    EXPECT_FALSE(loaded.isError()) << loaded.toString().toStdString();
    const QJSValue result = engine.evaluate(script);
    EXPECT_FALSE(result.isError()) << result.toString().toStdString() << "\n"
                                   << script.toStdString();
    // Reads the records and printed lines out as one JSON text, then parses it back on the C++
    // side.
    const QJSValue out = engine.evaluate(QStringLiteral(
        "JSON.stringify({made: made.map(function (d) { return {plugin: d.wallpaperPlugin, "
        "entries: d.entries}; }), printed: printed})"));
    const QJsonObject all = QJsonDocument::fromJson(out.toString().toUtf8()).object();
    QJsonArray made = all.value(QStringLiteral("made")).toArray();
    // The printed lines go last, so for count containments the array has count + 1 items; count 2
    // gives two containment records, then the printed list at index 2.
    made.append(all.value(QStringLiteral("printed")));
    return made;
}

// Each awkward path must evaluate back to itself, and its literal must hold no raw newline or
// U+2028, either of which could end a line in the spliced script.
TEST(PlasmaScriptTest, ALiteralReadsBackAsTheSameText) {
    QJSEngine engine;
    for (const QString& text : awkwardPaths) {
        const QJSValue value = engine.evaluate(PlasmaScript::literal(text));
        ASSERT_FALSE(value.isError()) << value.toString().toStdString();
        EXPECT_EQ(value.toString(), text);
        EXPECT_FALSE(PlasmaScript::literal(text).contains(QLatin1Char('\n')));
        EXPECT_FALSE(PlasmaScript::literal(text).contains(QChar(0x2028)));
    }
}

// For each path, a picture and a video with a poster beside it are each set on two desktops. Every
// desktop must switch plugin and hold exactly the entries the wallpaper reports, under its
// plugin's General group.
TEST(PlasmaScriptTest, SetsEveryDesktopToExactlyTheGivenFile) {
    for (const QString& path : awkwardPaths) {
        const QUrl file = QUrl::fromLocalFile(path);
        for (const PlasmaWallpaper& wallpaper :
             {PlasmaWallpaper::picture(file),
              PlasmaWallpaper::video(file, QUrl::fromLocalFile(path + ".poster.png"))}) {
            const QJsonArray made = runOnDesktops(PlasmaScript::setDesktops(wallpaper), 2);
            // Two containment records plus the printed list means desktops() was called exactly
            // once.
            ASSERT_EQ(made.size(), 3);
            for (int screen = 0; screen < 2; ++screen) {
                const QJsonObject desktop = made[screen].toObject();
                EXPECT_EQ(desktop.value("plugin").toString(), wallpaper.plugin);
                const QJsonObject entries = desktop.value("entries").toObject();
                const QString group = "Wallpaper/" + wallpaper.plugin + "/General:";
                QJsonObject expected;
                for (const auto& [key, value] : wallpaper.entries())
                    expected.insert(group + key, value);
                EXPECT_EQ(entries, expected) << path.toStdString();
                // The shown entry is Image for the image plugin and Movie for any other;
                // urlOfEntry of it must give back the exact file, so the quoting held from end to
                // end.
                const QString shown =
                    entries
                        .value(group + (wallpaper.plugin == PlasmaWallpaper::imagePlugin ? "Image"
                                                                                         : "Movie"))
                        .toString();
                EXPECT_EQ(PlasmaWallpaper::urlOfEntry(shown), file) << path.toStdString();
            }
        }
    }
}

// Four containments are preset: an image, a video with movie and poster, a colour plugin with no
// entries, and an image with nothing stored. The script must print one line that parses into the
// matching wallpapers.
TEST(PlasmaScriptTest, ReadsBackWhatEachDesktopShows) {
    const QString path = awkwardPaths[5];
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
    const QJsonArray made = runOnDesktops(PlasmaScript::readDesktops(), 4, existing);
    // The last item is the printed list, not a containment.
    const QJsonArray printed = made.last().toArray();
    ASSERT_EQ(printed.size(), 1);
    const Result<QList<PlasmaWallpaper>> read = PlasmaScript::parseDesktops(printed[0].toString());
    ASSERT_TRUE(read.ok());
    // A poster stored as a plain path reads as the same file URL, and a plugin with no stored
    // entries yields empty fields.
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
    // No file is shown for the colour plugin, or for an image plugin with nothing stored.
    EXPECT_EQ(read.value()[2].shownFile(), std::nullopt);
    EXPECT_EQ(read.value()[3].shownFile(), std::nullopt);
}

// Empty text, undefined, an object instead of an array, and truncated JSON each fail; an empty
// array with a trailing newline is a valid answer listing no desktops.
TEST(PlasmaScriptTest, AnswersThatAreNotTheListAreErrors) {
    for (const char* printed : {"", "undefined", "{\"plugin\": 1}", "[{\"plugin\""})
        EXPECT_FALSE(PlasmaScript::parseDesktops(QString::fromUtf8(printed)).ok()) << printed;
    EXPECT_TRUE(PlasmaScript::parseDesktops(QStringLiteral("[]\n")).ok());
}

// Blank entries give an empty URL. File URLs and bare paths name the same file, and percent
// escapes, including %23 for '#', are decoded instead of being read as a fragment.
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
