// The stills a Linux system has installed, over small fixture trees laid out like /usr/share.

#include "catalog/InstalledStillsScanner.h"

#include "PlistFixture.h"
#include "catalog/GnomeBackgroundList.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperPackage.h"
#include "support/Fakes.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// A GNOME background list with five entries: a light and dark pair that also has a German name,
// one marked deleted, one whose filename is an .xml file, one whose picture is never written, and
// one with no name. The xmlPair case expects the pair as one entry that shows the light picture.
// It expects the nameless entry to be named from its file, so "blobs_light" gives "Blobs Light".
// The .xml file, the dark picture and the missing picture are not listed.
const QByteArray kXmlPair = R"(<?xml version="1.0"?>
<!DOCTYPE wallpapers SYSTEM "gnome-wp-list.dtd">
<wallpapers>
  <wallpaper deleted="false">
    <name>Default Background</name>
    <name xml:lang="de">Standardhintergrund</name>
    <filename>/usr/share/backgrounds/gnome/adwaita-l.webp</filename>
    <filename-dark>/usr/share/backgrounds/gnome/adwaita-d.webp</filename-dark>
    <options>zoom</options>
  </wallpaper>
  <wallpaper deleted="true">
    <name>Gone</name>
    <filename>/usr/share/backgrounds/gnome/gone.png</filename>
  </wallpaper>
  <wallpaper>
    <name>Timed</name>
    <filename>/usr/share/backgrounds/gnome/adwaita-timed.xml</filename>
  </wallpaper>
  <wallpaper>
    <name>Missing</name>
    <filename>/usr/share/backgrounds/gnome/missing.png</filename>
  </wallpaper>
  <wallpaper>
    <filename>/usr/share/backgrounds/gnome/blobs_light.svg</filename>
  </wallpaper>
</wallpapers>
)";

// Metadata with a plain name and a German one; kdePackageWithSizes expects the plain "Mountain" as
// both collection title and item name, not the folder name "Next".
const QByteArray kPackage =
    R"({"KPlugin": {"Id": "Next", "Name": "Mountain", "Name[de]": "Berg"}})";

// One listed entry, as "collection | name | picture | thumbnail" with paths relative to the root.
using Listing = QStringList;

struct Case {
    const char* name;
    QStringList files; // relative paths of small files (contents do not matter)
    QList<std::pair<const char*, QByteArray>> contents; // relative path, contents
    // Rows as listed() builds them, in the scanner's order, so the order of collections and of
    // items within them is checked as well.
    Listing expected;
};

class InstalledStills : public testing::TestWithParam<Case> {
protected:
    // Nothing creates the share folder until a file is written into it, so the missingRoot case
    // scans a root that does not exist.
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/share"); }

    // Turns each item into a "collection | name | picture | thumbnail" row with the temporary root
    // stripped, so expectations stay relative. An absent picture or thumbnail URL becomes an empty
    // field.
    Listing listed(const QList<SystemWallpaperItem>& items) const {
        Listing result;
        const QString prefix = root() + QLatin1Char('/');
        for (const SystemWallpaperItem& item : items) {
            EXPECT_EQ(item.kind, SystemWallpaperItem::Kind::staticImage);
            EXPECT_TRUE(item.collection.isNamed());
            result.append(QStringList{item.collection.title(), item.name,
                                      item.localContentURL.value_or(QUrl()).toLocalFile(),
                                      item.thumbnailURL.value_or(QUrl()).toLocalFile()}
                              .join(QStringLiteral(" | "))
                              .replace(prefix, QString()));
        }
        return result;
    }
};

// Files are written before contents, so a path given in both ends up with the given contents. One
// scanner over the single root is then compared with the expected rows.
TEST_P(InstalledStills, AreListedByWhereTheyComeFrom) {
    const Case& c = GetParam();
    for (const QString& file : c.files)
        writeFile(root() + QLatin1Char('/') + file, "picture");
    for (const auto& [path, bytes] : c.contents)
        writeFile(root() + QLatin1Char('/') + QLatin1String(path), bytes);
    EXPECT_EQ(listed(InstalledStillsScanner({root()}).items()), c.expected);
}

// In kdePackageWithSizes the picture is the 3840x2160 image from images rather than the same size
// from images_dark, and the thumbnail is screenshot.png; Plain has no screenshot and reuses its
// picture. In plainFolders notes.txt is skipped, an upper-case .PNG is kept, a file directly in
// backgrounds falls in "Backgrounds", and Deep Teal sorts before Xfce Blue. In brokenXmlAndJson
// the Bad and NoName packages, whose metadata is malformed or holds a non-text name, are not
// listed at all.
INSTANTIATE_TEST_SUITE_P(
    Trees, InstalledStills,
    testing::Values(
        Case{"xmlPair",
             {"backgrounds/gnome/adwaita-l.webp", "backgrounds/gnome/adwaita-d.webp",
              "backgrounds/gnome/adwaita-timed.xml", "backgrounds/gnome/blobs_light.svg",
              "backgrounds/gnome/gone.png"},
             {{"gnome-background-properties/adwaita.xml", kXmlPair}},
             // The pair is one entry; a deleted entry's picture stays in its folder's collection.
             {"Adwaita | Default Background | backgrounds/gnome/adwaita-l.webp | "
              "backgrounds/gnome/adwaita-l.webp",
              "Adwaita | Blobs Light | backgrounds/gnome/blobs_light.svg | "
              "backgrounds/gnome/blobs_light.svg",
              "Gnome | Gone | backgrounds/gnome/gone.png | backgrounds/gnome/gone.png"}},
        Case{"kdePackageWithSizes",
             {"wallpapers/Next/contents/images/1080x1920.png",
              "wallpapers/Next/contents/images/440x247.png",
              "wallpapers/Next/contents/images/3840x2160.png",
              "wallpapers/Next/contents/images/1920x1080.png",
              "wallpapers/Next/contents/images_dark/3840x2160.png",
              "wallpapers/Next/contents/screenshot.png", "wallpapers/Plain/contents/images/a.jpg"},
             {{"wallpapers/Next/metadata.json", kPackage}},
             // A package without metadata is named after its folder.
             {"Mountain | Mountain | wallpapers/Next/contents/images/3840x2160.png | "
              "wallpapers/Next/contents/screenshot.png",
              "Plain | Plain | wallpapers/Plain/contents/images/a.jpg | "
              "wallpapers/Plain/contents/images/a.jpg"}},
        Case{"plainFolders",
             {"backgrounds/xfce/xfce-blue.jpg", "backgrounds/xfce/notes.txt",
              "backgrounds/xfce/more/deep_teal.PNG", "backgrounds/top-level.png",
              "backgrounds/abc/z.heic"},
             {},
             // Collections in title order; a deeper folder belongs to its top sub-folder.
             {"Abc | Z | backgrounds/abc/z.heic | backgrounds/abc/z.heic",
              "Backgrounds | Top Level | backgrounds/top-level.png | backgrounds/top-level.png",
              "Xfce | Deep Teal | backgrounds/xfce/more/deep_teal.PNG | "
              "backgrounds/xfce/more/deep_teal.PNG",
              "Xfce | Xfce Blue | backgrounds/xfce/xfce-blue.jpg | "
              "backgrounds/xfce/xfce-blue.jpg"}},
        Case{"brokenXmlAndJson",
             {"backgrounds/gnome/a.png", "wallpapers/Bad/contents/images/1920x1080.png",
              "wallpapers/NoName/contents/images/1920x1080.png"},
             {{"gnome-background-properties/broken.xml",
               "<wallpapers><wallpaper><filename>/usr/share/backgrounds/gnome/a.png</filename>"},
              {"gnome-background-properties/other-root.xml",
               "<background><wallpaper><filename>/usr/share/backgrounds/gnome/a.png"
               "</filename></wallpaper></background>"},
              {"wallpapers/Bad/metadata.json", "{\"KPlugin\": {\"Name\": "},
              {"wallpapers/NoName/metadata.json", "{\"KPlugin\": {\"Name\": 7}}"}},
             // The picture a broken list names is still in its folder.
             {"Gnome | A | backgrounds/gnome/a.png | backgrounds/gnome/a.png"}},
        Case{"missingRoot", {}, {}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// "up" points back at backgrounds and "self" at the loop folder itself, so a walk that follows
// links without remembering folders would never end.
TEST_F(InstalledStills, FolderLoopsAndUnusualNamesAreWalkedOnce) {
    writeFile(root() + QStringLiteral("/backgrounds/loop/a.png"), "picture");
    ASSERT_EQ(::symlink("..", QFile::encodeName(root() + "/backgrounds/loop/up").constData()), 0);
    ASSERT_EQ(::symlink(".", QFile::encodeName(root() + "/backgrounds/loop/self").constData()), 0);
    // A name that is not UTF-8 is listed when it can be read back, and never breaks the scan.
    const QByteArray latin1 = QFile::encodeName(root() + "/backgrounds/loop/") + "caf\xe9.png";
    // Opened from the raw bytes so the name keeps its single non-UTF-8 byte, which a QString path
    // could not express.
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QList<SystemWallpaperItem> items = InstalledStillsScanner({root()}).items();
    QStringList pictures;
    for (const SystemWallpaperItem& item : items) {
        // Dereferenced without a check, so every item must carry a local picture URL.
        const QString picture = item.localContentURL->toLocalFile();
        // A name read back wrongly would give a path to no file, which this catches.
        EXPECT_TRUE(QFileInfo(picture).isFile()) << picture.toStdString();
        pictures.append(QFileInfo(picture).fileName());
    }
    // a.png is reachable through loop, loop/self and loop/up/loop, yet it must be listed once, and
    // besides it only the Latin-1 file may appear.
    EXPECT_EQ(pictures.count(QStringLiteral("a.png")), 1);
    EXPECT_LE(pictures.size(), 2);
    ::unlink(latin1.constData()); // a name Qt cannot give back is not removed with the folder
}

// Hyphens and underscores become spaces, and a run of them counts as one, so "homeworld--dark"
// gives "Homeworld Dark". Each word starts upper case, non-ASCII letters included. A name made
// only of separators, or an empty one, comes back unchanged.
TEST(InstalledStillsNames, AreReadable) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"xfce-blue", "Xfce Blue"},
                 {"debian_homeworld--dark", "Debian Homeworld Dark"},
                 {"Already Fine", "Already Fine"},
                 {"élan", "Élan"},
                 {"", ""},
                 {"--", "--"}};
    for (const auto& c : cases)
        EXPECT_EQ(InstalledStillsScanner::readableName(QString::fromUtf8(c.in)),
                  QString::fromUtf8(c.out))
            << c.in;
}

// A landscape size beats a portrait one of the same area (1920x1080 over 1080x1920) and a smaller
// landscape one (1280x1024). Without any landscape the larger portrait wins. Without sizes the
// first given name wins, not the alphabetical first. A name without a size loses to one with a
// size, and no names give an empty string.
TEST(WallpaperPackageSizes, LargestLandscapeWins) {
    const struct {
        QStringList files;
        const char* best;
    } cases[] = {
        {{"1080x1920.png", "1920x1080.png", "1280x1024.png"}, "1920x1080.png"},
        {{"1080x1920.png", "720x1440.png"}, "1080x1920.png"}, // no landscape: the largest
        {{"b.png", "a.png"}, "b.png"},                        // no sizes: the first
        {{"notasize.png", "640x480.jpg"}, "640x480.jpg"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallpaperPackage::bestImage(c.files), QString::fromUtf8(c.best))
            << c.files.join(',').toStdString();
}

// The list keeps four of its five entries, and the first has its untranslated name and its light
// and dark files. No root element, an unclosed or foreign root, or text that is not XML fails the
// parse. An empty wallpapers element parses to an empty list, so a failure is told apart from
// having nothing.
TEST(GnomeBackgroundLists, KeepListedPicturesOnly) {
    const auto wallpapers = GnomeBackgroundList::parse(kXmlPair);
    ASSERT_TRUE(wallpapers);
    ASSERT_EQ(wallpapers->size(), 4);
    EXPECT_EQ(wallpapers->at(0),
              (GnomeBackgroundList::Wallpaper{"Default Background",
                                              "/usr/share/backgrounds/gnome/adwaita-l.webp",
                                              "/usr/share/backgrounds/gnome/adwaita-d.webp"}));
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("<wallpapers>"), QByteArray("<other/>"), QByteArray("not xml")})
        EXPECT_FALSE(GnomeBackgroundList::parse(bad)) << bad.toStdString();
    EXPECT_EQ(GnomeBackgroundList::parse("<wallpapers/>")->size(), 0);
}

// The catalog lists what its scanners give: on the desktop host the installed stills alone, with
// no aerial or dynamic source.
TEST_F(InstalledStills, CatalogWithOnlyInstalledStillsListsThem) {
    writeFile(root() + QStringLiteral("/backgrounds/xfce/xfce-blue.jpg"), "picture");
    TestPlatform host;
    const QString share = root();
    // The factory ignores the folders it is handed and sets only the stills scanner, leaving the
    // aerial and dynamic sources unset.
    SystemWallpaperCatalog catalog(host.platform, [share](const CatalogFolders&) {
        SystemWallpaperCatalog::Scanners scanners;
        scanners.stills = std::make_unique<InstalledStillsScanner>(QStringList{share});
        return scanners;
    });
    const auto items = catalog.items(false);
    ASSERT_EQ(items.size(), 1);
    // The identifier is "static-" followed by the picture's path relative to the scanned root.
    EXPECT_EQ(items.first().id, QStringLiteral("static-backgrounds/xfce/xfce-blue.jpg"));
    EXPECT_EQ(items.first().collection, WallpaperCollection::named(QStringLiteral("Xfce")));
    // A named collection round-trips through its identifier with fromId, yet it is neither a raw
    // value nor one of allCases, so installed folders sit outside the fixed set of collections.
    EXPECT_EQ(WallpaperCollection::fromId(items.first().collection.id()), items.first().collection);
    EXPECT_FALSE(WallpaperCollection::fromRawValue(items.first().collection.id()));
    EXPECT_FALSE(WallpaperCollection::allCases().contains(items.first().collection));
}

} // namespace
