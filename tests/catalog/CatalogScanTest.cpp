/*
 * Tests how the catalog turns the fake system tree into a wallpaper listing. Still pictures come
 * from the desktop-pictures folder and its subfolders, and dynamic pictures from madesktop files
 * and the asset list; the tests check their names, thumbnails, downloads and collections and how
 * the three kinds are merged. Each test writes only the files it needs through the fixture
 * helpers, then calls one scanner or the whole catalog. Later tests cover the catalog's cache
 * under repeated and concurrent calls, the folders it creates, and the sanitized rule that turns
 * names into folder names.
 */
#include "CatalogFixture.h"

#include <QDir>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

using namespace plindo;
using namespace plindo::test;

namespace {

using CatalogScan = CatalogFixture;

// The top folder gives Ventura and Upper, and the .wallpapers subfolders give Flower and Sonoma
// Horizon. Notes.txt is not a picture, and the thumbnail files in subfolders are not listed.
// Sonoma Horizon is present in both places and appears once.
TEST_F(CatalogScan, StillsComeFromTopFolderAndWallpapersSubfoldersOnce) {
    picture("Sonoma Horizon.heic");
    picture("Ventura.jpg");
    picture("Notes.txt");
    picture("Upper.JPG");
    picture(".wallpapers/Sonoma Horizon/Sonoma Horizon.heic");
    picture(".wallpapers/Sonoma Horizon/Sonoma Horizon Thumbnail.heic");
    picture(".wallpapers/Flower/flower-THUMBNAIL.png");
    picture(".wallpapers/Flower/Flower.png");
    touch(desktopPictures() + "/.thumbnails/Ventura.heic");

    const auto stills = stillScanner.items();
    // Names drop the extension; with no order list the expected names are in alphabetical order,
    // not creation order.
    EXPECT_EQ(names(stills), (QStringList{"Flower", "Sonoma Horizon", "Upper", "Ventura"}));

    const auto* sonoma = find(stills, "static-Sonoma Horizon.heic");
    ASSERT_TRUE(sonoma);
    const QString subfolderFile =
        desktopPictures() + "/.wallpapers/Sonoma Horizon/Sonoma Horizon.heic";
    // The subfolder copy wins over the top-level file, and that same file is the thumbnail, not
    // the file named Thumbnail.
    EXPECT_EQ(sonoma->localContentURL, std::optional<QUrl>(file(subfolderFile)));
    EXPECT_EQ(sonoma->thumbnailURL, std::optional<QUrl>(file(subfolderFile)));
    EXPECT_EQ(sonoma->kind, SystemWallpaperItem::Kind::staticImage);
    EXPECT_EQ(sonoma->collection, WallpaperCollection::macOS14);
    // A still's content is already on disk, so it carries no download.
    EXPECT_FALSE(sonoma->download.has_value());

    const auto* ventura = find(stills, "static-Ventura.jpg");
    ASSERT_TRUE(ventura);
    // A thumbnail in .thumbnails is matched by base name, so a .heic thumbnail serves a .jpg
    // picture.
    EXPECT_EQ(ventura->thumbnailURL,
              std::optional<QUrl>(file(desktopPictures() + "/.thumbnails/Ventura.heic")));
    // The extension check ignores case, so .JPG is accepted.
    EXPECT_TRUE(find(stills, "static-Upper.JPG"));
}

// Names in the order list come first, in list order: Zeta, Gamma, Beta. Zeta.heic names Zeta again
// and changes nothing, and Missing.heic matches no file. The rest follow with digits compared by
// value and case ignored, so Alpha, Wave 2, wave 3, Wave 10.
TEST_F(CatalogScan, OrderListRanksFirstThenFinderOrder) {
    for (const char* name : {"Wave 10.png", "Wave 2.png", "wave 3.png", "Beta.heic", "Alpha.heic",
                             "Zeta.jpg", "Gamma.jpg"})
        picture(name);
    // With and without extension; a repeated name keeps its first position; unknown names are
    // harmless; a path keeps the dot of its folder out of the extension rule.
    orderList({"Zeta", "Gamma.jpg", "Missing.heic", "Zeta.heic", "Beta"});

    EXPECT_EQ(names(stillScanner.items()),
              (QStringList{"Zeta", "Gamma", "Beta", "Alpha", "Wave 2", "wave 3", "Wave 10"}));
}

// A list holding any non-string is dropped whole, not just its bad element, so A still precedes B
// although the list puts B first. Unreadable bytes fall back to the same order.
TEST_F(CatalogScan, OrderListWithNonStringsIsIgnored) {
    picture("B.png");
    picture("A.png");
    writePlist(desktopPictures() + "/.orderedPictures.plist", QVariantList{"B", 3});
    EXPECT_EQ(names(stillScanner.items()), (QStringList{"A", "B"}));
    writeFile(desktopPictures() + "/.orderedPictures.plist", "not a plist");
    EXPECT_EQ(names(stillScanner.items()), (QStringList{"A", "B"}));
}

// major is the running system's major version; expected is the collection the default picture must
// land in.
struct DefaultCase {
    int major;
    WallpaperCollection::Value expected;
};

class DefaultPicture : public CatalogFixture, public testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultPicture, IsListedInTheRunningReleasesCollection) {
    // Only the major number matters: 26 and 15 have collections of their own, while 16 and 10 fall
    // back to more.
    host.systemInfo.version = {GetParam().major, 0, 0};
    picture("macOS Default.png"); // replaced by the system's default picture
    // The listed file is the one in the system wallpapers' .default folder, while the listed name
    // stays that of the placeholder in desktop pictures.
    touch(folders.systemWallpapersDirectory() + "/.default/DefaultAerial.heic");
    const auto stills = stillScanner.items();
    ASSERT_EQ(stills.size(), 1);
    EXPECT_EQ(stills[0].id, "static-DefaultAerial.heic");
    EXPECT_EQ(stills[0].name, "macOS Default");
    EXPECT_EQ(stills[0].collection, WallpaperCollection(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Releases, DefaultPicture,
                         testing::Values(DefaultCase{26, WallpaperCollection::macOS26},
                                         DefaultCase{15, WallpaperCollection::macOS15},
                                         DefaultCase{16, WallpaperCollection::more},
                                         DefaultCase{10, WallpaperCollection::more}));

// An entry needs an id, a base that parses and a relative path, so NoBase, BadBase, NoPath and the
// id-less entry are dropped, leaving three. The second A replaces the first, so its base and size
// of 99 win. B's base ends in dir with no slash, so resolving ../other/B.zip drops dir, climbs out
// of base and gives /other/B.zip. C's relative path is a full address and replaces the base.
TEST_F(CatalogScan, AssetListResolvesRelativePathsAndSkipsBadEntries) {
    assetList({
        QVariantMap{{"DesktopPictureID", "A"},
                    {"__BaseURL", "https://127.0.0.1:8443/dynamic/"},
                    {"__RelativePath", "A.zip"},
                    {"_DownloadSize", 1234}},
        QVariantMap{{"DesktopPictureID", "B"},
                    {"__BaseURL", "https://127.0.0.1:8443/base/dir"},
                    {"__RelativePath", "../other/B.zip"}},
        QVariantMap{{"DesktopPictureID", "C"},
                    {"__BaseURL", "https://127.0.0.1:8443/x/"},
                    {"__RelativePath", "https://127.0.0.1:9000/abs/C.zip"}},
        QVariantMap{{"DesktopPictureID", "NoBase"}, {"__RelativePath", "n.zip"}},
        QVariantMap{{"DesktopPictureID", "BadBase"},
                    {"__BaseURL", "http://[::1"},
                    {"__RelativePath", "n.zip"}},
        QVariantMap{{"DesktopPictureID", "NoPath"}, {"__BaseURL", "https://127.0.0.1/"}},
        QVariantMap{{"__BaseURL", "https://127.0.0.1/"}, {"__RelativePath", "noid.zip"}},
        QVariantMap{{"DesktopPictureID", "A"},
                    {"__BaseURL", "https://127.0.0.1:8443/second/"},
                    {"__RelativePath", "A.zip"},
                    {"_DownloadSize", 99}},
    });
    const auto assets = dynamicScanner.mobileAssetCatalogByID();
    EXPECT_EQ(assets.size(), 3);
    EXPECT_EQ(assets.value("A").remoteURL, QUrl("https://127.0.0.1:8443/second/A.zip"));
    EXPECT_EQ(assets.value("A").size, std::optional<qint64>(99));
    EXPECT_EQ(assets.value("B").remoteURL, QUrl("https://127.0.0.1:8443/other/B.zip"));
    // _DownloadSize is optional; B has none, so its size stays empty rather than zero.
    EXPECT_FALSE(assets.value("B").size.has_value());
    EXPECT_EQ(assets.value("C").remoteURL, QUrl("https://127.0.0.1:9000/abs/C.zip"));
}

// One non-dictionary element discards the whole Assets array, valid entries included; a truncated
// file likewise yields an empty map rather than an error.
TEST_F(CatalogScan, AssetListThatIsNotAnArrayOfDictionariesGivesNothing) {
    assetList({QVariantMap{{"DesktopPictureID", "A"},
                           {"__BaseURL", "https://127.0.0.1/"},
                           {"__RelativePath", "A.zip"}},
               QString("stray")});
    EXPECT_TRUE(dynamicScanner.mobileAssetCatalogByID().isEmpty());
    writeFile(assetListPath(), "<plist><dict><key>Assets</key>");
    EXPECT_TRUE(dynamicScanner.mobileAssetCatalogByID().isEmpty());
}

// An asset-list entry on a fixed loopback base whose zip is named after the id; the size defaults
// to 500.
QVariantMap asset(const QString& id, qint64 size = 500) {
    return {{"DesktopPictureID", id},
            {"__BaseURL", "https://127.0.0.1:8443/dynamic/"},
            {"__RelativePath", id + ".zip"},
            {"_DownloadSize", size}};
}

// A dynamic picture is listed only with a system thumbnail and either content under the dynamic
// folder or an asset-list download. ORPHAN has neither, and NOTHUMB has no thumbnail; the expected
// ids are in alphabetical order.
TEST_F(CatalogScan, DynamicPicturesNeedContentOrADownload) {
    // Local only: content present, no asset-list entry.
    madesktop("Local.madesktop", {{"mobileAssetID", "LOCAL"}});
    touch(desktopPictures() + "/.thumbnails/LOCAL.heic");
    touch(catalog.dynamicDirectory() + "/LOCAL/content.heic");
    // Known to the system only by its madesktop file: neither content nor a download.
    madesktop("Orphan.madesktop", {{"mobileAssetID", "ORPHAN"}});
    touch(desktopPictures() + "/.thumbnails/ORPHAN.heic");
    // In the asset list, not on disk: listed with a download.
    touch(desktopPictures() + "/.thumbnails/REMOTE.heic");
    // In the asset list and on disk: downloaded, no download.
    touch(desktopPictures() + "/.thumbnails/BOTH.heic");
    touch(catalog.dynamicDirectory() + "/BOTH/content.heic");
    // In the asset list without a system thumbnail: not listed at all.
    assetList({asset("REMOTE", 4096), asset("BOTH"), asset("NOTHUMB")});

    const auto dynamics = dynamicScanner.items();
    EXPECT_EQ(ids(dynamics), (QStringList{"dynamic-BOTH", "dynamic-LOCAL", "dynamic-REMOTE"}));

    const auto* remote = find(dynamics, "dynamic-REMOTE");
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->isDownloaded());
    ASSERT_TRUE(remote->download.has_value());
    EXPECT_EQ(remote->download->remoteURL, QUrl("https://127.0.0.1:8443/dynamic/REMOTE.zip"));
    // Asset-list downloads are zips, and the expected size comes from _DownloadSize.
    EXPECT_TRUE(remote->download->isZip);
    EXPECT_EQ(remote->download->expectedSize, std::optional<qint64>(4096));
    EXPECT_EQ(remote->kind, SystemWallpaperItem::Kind::dynamic);

    const auto* both = find(dynamics, "dynamic-BOTH");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->localContentURL,
              std::optional<QUrl>(file(catalog.dynamicDirectory() + "/BOTH/content.heic")));
    // Content on disk suppresses the download even though the asset list offers one.
    EXPECT_FALSE(both->download.has_value());
    EXPECT_EQ(both->thumbnailURL,
              std::optional<QUrl>(file(desktopPictures() + "/.thumbnails/BOTH.heic")));
}

// Asset lists of some releases name plain http servers: the same address is asked for over https.
TEST_F(CatalogScan, AssetListAddressesAreFetchedOverHttps) {
    // Only http is rewritten, case ignored: the scheme becomes https, an explicit port 80
    // disappears, and a non-default port such as 8080 is kept. Other schemes pass through
    // unchanged.
    const struct {
        const char* base;
        const char* expected;
    } cases[] = {
        {"https://127.0.0.1:8443/dynamic/", "https://127.0.0.1:8443/dynamic/REMOTE.zip"},
        {"http://updates.example/dynamic/", "https://updates.example/dynamic/REMOTE.zip"},
        {"HTTP://updates.example:80/dynamic/", "https://updates.example/dynamic/REMOTE.zip"},
        {"http://updates.example:8080/d/", "https://updates.example:8080/d/REMOTE.zip"},
        {"ftp://updates.example/d/", "ftp://updates.example/d/REMOTE.zip"}, // refused when fetched
    };
    touch(desktopPictures() + "/.thumbnails/REMOTE.heic");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        QVariantMap entry = asset("REMOTE");
        entry.insert("__BaseURL", c.base);
        // Each case rewrites the asset list and calls items() again, so no case sees an earlier
        // case's entry.
        assetList({entry});
        const auto dynamics = dynamicScanner.items();
        const auto* remote = find(dynamics, "dynamic-REMOTE");
        ASSERT_TRUE(remote && remote->download);
        EXPECT_EQ(remote->download->remoteURL, QUrl(c.expected));
    }
}

// A thumbnailPath under the system folder is mapped into the test root. B's path points nowhere,
// yet B is still listed without a thumbnail, unlike NOTHUMB earlier, which had no madesktop file.
// D.MADESKTOP is not read, but D is listed through the asset list and its .thumbnails file. E is
// not a property list and is skipped.
TEST_F(CatalogScan, DynamicThumbnailPathIsUsedAndAMissingOneLeavesNoThumbnail) {
    madesktop("A.madesktop",
              {{"mobileAssetID", "A"},
               {"thumbnailPath", "/System/Library/Desktop Pictures/.thumbnails/Custom A.heic"}});
    touch(desktopPictures() + "/.thumbnails/Custom A.heic");
    madesktop("B.madesktop", {{"mobileAssetID", "B"}, {"thumbnailPath", "/nowhere/B.heic"}});
    madesktop("C.madesktop", {{"thumbnailPath", "/nowhere/C.heic"}}); // no id: skipped
    madesktop("D.MADESKTOP", {{"mobileAssetID", "D"}});               // extension is exact
    writeFile(desktopPictures() + "/E.madesktop", "garbage");
    assetList({asset("A"), asset("B"), asset("D")});
    touch(desktopPictures() + "/.thumbnails/D.heic");

    const auto dynamics = dynamicScanner.items();
    EXPECT_EQ(ids(dynamics), (QStringList{"dynamic-A", "dynamic-B", "dynamic-D"}));
    EXPECT_EQ(find(dynamics, "dynamic-A")->thumbnailURL,
              std::optional<QUrl>(file(desktopPictures() + "/.thumbnails/Custom A.heic")));
    EXPECT_FALSE(find(dynamics, "dynamic-B")->thumbnailURL.has_value());
}

// An entries.json with no assets sets up the manifest folder without adding aerials. SNM then
// takes its English name from the table. That name places it in macOS14, and its sanitized form,
// with the colon turned into a dash, is the folder where content is looked for, so the picture
// counts as downloaded.
TEST_F(CatalogScan, DynamicNamesComeFromTheNameTableAndDecideFolderAndCollection) {
    manifest(agentManifestFolder(), QJsonObject{{"assets", QJsonArray{}}});
    nameTable(agentManifestFolder(), {{"en", QVariantMap{{"SNM", "Sonoma: Horizon"}}}});
    touch(desktopPictures() + "/.thumbnails/SNM.heic");
    touch(catalog.dynamicDirectory() + "/Sonoma- Horizon/content.heic");
    madesktop("Sonoma.madesktop", {{"mobileAssetID", "SNM"}});

    const auto dynamics = dynamicScanner.items();
    ASSERT_EQ(dynamics.size(), 1);
    EXPECT_EQ(dynamics[0].name, "Sonoma: Horizon");
    EXPECT_EQ(dynamics[0].collection, WallpaperCollection::macOS14);
    EXPECT_TRUE(dynamics[0].isDownloaded());
}

// AER comes from the agent manifest. The dynamic Hidden is dropped because a still named HIDDEN
// exists, matched without case, while DUNE has no still and stays.
TEST_F(CatalogScan, ListingIsAerialsThenDynamicsThenStillsAndStillsHideDynamics) {
    manifest(agentManifestFolder(),
             QJsonObject{{"assets",
                          QJsonArray{QJsonObject{
                              {"id", "AER"}, {"url-4K-SDR-240FPS", "https://127.0.0.1/a.mov"}}}}});
    touch(desktopPictures() + "/.thumbnails/DUNE.heic");
    touch(desktopPictures() + "/.thumbnails/Hidden.heic");
    assetList({asset("DUNE"), asset("Hidden")});
    picture("HIDDEN.png");
    picture("Still.png");

    EXPECT_EQ(ids(catalog.items(true)),
              (QStringList{"AER", "dynamic-DUNE", "static-HIDDEN.png", "static-Still.png"}));
}

// items(false) returns the last listing without scanning, and invalidateCatalogCache makes the
// next call scan. items(true) scans and also replaces the cache, so the following unforced call
// returns its three items and does not see Four.
TEST_F(CatalogScan, CachedListingIsReusedUntilInvalidatedOrForced) {
    picture("One.png");
    EXPECT_EQ(catalog.items(false).size(), 1);
    picture("Two.png");
    EXPECT_EQ(catalog.items(false).size(), 1) << "a cached listing does not scan again";
    catalog.invalidateCatalogCache();
    EXPECT_EQ(catalog.items(false).size(), 2);
    picture("Three.png");
    EXPECT_EQ(catalog.items(true).size(), 3);
    picture("Four.png");
    EXPECT_EQ(catalog.items(false).size(), 3);
}

// Of the eight tasks, i = 0, 3 and 6 invalidate first, and even i force a scan, so invalidations,
// forced scans and cached reads overlap. Every call must still see all twenty pictures, never a
// partial listing.
TEST_F(CatalogScan, ScansAndInvalidationsFromSeveralThreadsLeaveAWholeListing) {
    for (int i = 0; i < 20; ++i)
        picture(QString("Picture %1.png").arg(i));
    QList<QFuture<qsizetype>> scans;
    for (int i = 0; i < 8; ++i) {
        scans.append(QtConcurrent::run([this, i] {
            if (i % 3 == 0)
                catalog.invalidateCatalogCache();
            return catalog.items(i % 2 == 0).size();
        }));
    }
    for (auto& scan : scans)
        EXPECT_EQ(scan.result(), 20);
    EXPECT_EQ(catalog.items(false).size(), 20);
}

TEST_F(CatalogScan, MakeDirectoriesCreatesOwnFoldersButNotDrops) {
    catalog.makeDirectories();
    for (const QString& folder : {catalog.appSupportDirectory(), catalog.aerialsDirectory(),
                                  catalog.dynamicDirectory(), catalog.postersDirectory()})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    EXPECT_FALSE(QDir(catalog.dropsDirectory()).exists());
    // The app-support folder is the program's folder under the platform's application-support
    // directory, and the agent's aerial videos sit under the user's home.
    EXPECT_EQ(catalog.appSupportDirectory(), host.paths.applicationSupportDirectory() + "/Plindo");
    EXPECT_EQ(catalog.appleAerialVideosDirectory(),
              host.paths.homeDirectory() +
                  "/Library/Application Support/com.apple.wallpaper/aerials/videos");
}

// Slash, colon, backslash and the other listed characters each become one dash. Blank, empty and
// .. names become wallpaper. Blanks and tabs at the ends are trimmed, but a trailing line break
// and inner runs of blanks are kept, and .. inside a name is left alone.
TEST(Sanitized, ReplacesForbiddenCharactersAndTrims) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a/b:c", "a-b-c"},
                 {"a//b", "a--b"},
                 {"\\?%*|\"<>", "--------"},
                 {"   ", "wallpaper"},
                 {"", "wallpaper"},
                 {"\t Sonoma Horizon \t", "Sonoma Horizon"},
                 {"inner  blanks", "inner  blanks"},
                 {"line\n", "line\n"},
                 {"..", "wallpaper"},
                 {"a..b", "a..b"}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemWallpaperCatalog::sanitized(QString::fromUtf8(c.in)),
                  QString::fromUtf8(c.out))
            << c.in;
}

} // namespace
