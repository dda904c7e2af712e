/*
 * Tests SystemWallpaperBrowserModel over a FakeBrowserBackend listing and a FakeImageLoader. The
 * tests cover loading and sidebar grouping, search, collection selection, aerial live and still
 * mode, and which saved URL counts as applied to an entry. They also cover downloads and applies
 * through perform and use, failure alerts, toast timing on the platform's manual scheduler,
 * reappearing, and thumbnail requests. The fixture's five-entry listing spans macOS14, macOS13 and
 * landscapes. load() drives loadItemsFast to its end through finish() and fails the test if it
 * does not end. Free-standing tests cover the model's lifetime against a slow listing and the tile
 * model's percentage text.
 */
#include "ui/SystemWallpaperBrowserModel.h"

#include "support/Await.h"
#include "support/FakeBrowserBackend.h"
#include "support/FakeImageLoader.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using Kind = SystemWallpaperItem::Kind;
using Target = SystemWallpaperBrowserModel::ApplyTarget;

namespace {

// The thumbnail URL is built from the id, so "A1" gives /thumbs/A1.png. Leaving local empty models
// an entry with nothing on disk yet, which is how aerial A1 needs a download.
SystemWallpaperItem entry(QString id, QString name, Kind kind, WallpaperCollection collection,
                          std::optional<QUrl> local = std::nullopt) {
    SystemWallpaperItem item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.kind = kind;
    item.collection = collection;
    item.localContentURL = std::move(local);
    item.thumbnailURL = QUrl::fromLocalFile(QStringLiteral("/thumbs/") + item.id + ".png");
    return item;
}

// Runs a coroutine without a value to its end; true when it ended in time.
bool finish(QCoro::Task<void> task) {
    // await returns a value only from a task that has one, so the task is wrapped in one that
    // yields true after it ends. value_or(false) turns a timeout's empty optional into false.
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    };
    return await(wrapped(std::move(task))).value_or(false);
}

QUrl file(const QString& path) {
    return QUrl::fromLocalFile(path);
}

class BrowserModelTest : public ::testing::Test {
protected:
    // The listing order is the catalog order the tests rely on. The aerial comes first, so macOS14
    // is the first collection. A search for "dune" matches Dune, Big Dune and Duneside but not
    // Ventura.
    BrowserModelTest() {
        backend.listing = {
            entry("A1", "Sonoma Horizon", Kind::aerial, WallpaperCollection::macOS14),
            entry("static-Dune.heic", "Dune", Kind::staticImage, WallpaperCollection::landscapes,
                  file("/System/Library/Desktop Pictures/Dune.heic")),
            entry("static-Big Dune.heic", "Big Dune", Kind::staticImage,
                  WallpaperCollection::landscapes,
                  file("/System/Library/Desktop Pictures/Big Dune.heic")),
            entry("dynamic-Ventura", "Ventura", Kind::dynamic, WallpaperCollection::macOS13,
                  file("/System/Library/Desktop Pictures/Ventura.heic")),
            entry("static-Duneside.heic", "Duneside", Kind::staticImage,
                  WallpaperCollection::macOS13,
                  file("/System/Library/Desktop Pictures/Duneside.heic")),
        };
    }

    void load() { ASSERT_TRUE(finish(model.loadItemsFast())); }

    QStringList shownNames() const {
        QStringList names;
        for (const WallpaperTile& tile : model.tiles()->tiles())
            names.append(tile.name);
        return names;
    }
    // Gives the collection ids of rows flagged as selected; the tests expect exactly one while
    // browsing a collection and none while searching.
    QStringList selectedRows() const {
        QStringList rows;
        for (const SidebarRow& row : model.sidebar()->rows())
            if (row.isSelected)
                rows.append(row.collectionId);
        return rows;
    }

    TestPlatform platform;
    FakeBrowserBackend backend;
    FakeImageLoader images;
    // Declared after platform, backend and images, so the model is constructed with all three
    // already built.
    SystemWallpaperBrowserModel model{platform.platform, backend, &images};
};

// The listing reads the backend on the thread pool: a model that goes (the window closing, the
// app quitting) waits for it, so the backend its owner then lets go is no longer read.
TEST(BrowserModelLifetimeTest, GoingAwayWaitsForTheListingItStarted) {
    TestPlatform platform;
    FakeBrowserBackend backend;
    FakeImageLoader images;
    auto model = std::make_unique<SystemWallpaperBrowserModel>(platform.platform, backend, &images);
    // With the gate held, the fake's scan blocks, so the listing is still running when appear()
    // returns.
    backend.gate.lock(); // a slow scan
    model->appear();
    // The gate opens before the reset, so the scan the going model waits for can end. listings
    // counts the scans the fake ran.
    backend.gate.unlock();
    model.reset();
    EXPECT_EQ(backend.listings, 1);
    QCoreApplication::processEvents(); // the load's coroutine ends, finding no model
}

TEST_F(BrowserModelTest, FirstLoadShowsTheFirstCollectionAndGroupsTheSidebar) {
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_FALSE(model.isEmpty()); // the spinner, not the empty state, before the first load
    load();
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(model.title(), WallpaperCollection(WallpaperCollection::macOS14).title());
    EXPECT_EQ(shownNames(), QStringList{"Sonoma Horizon"});
    QStringList rows;
    for (const SidebarRow& row : model.sidebar()->rows())
        rows.append(row.section + "/" + row.collectionId + "/" + QString::number(row.count));
    // The counts come from the listing. macOS14 has 1 entry (Sonoma Horizon), macOS13 has 2
    // (Ventura, Duneside) and landscapes has 2 (Dune, Big Dune). The macOS section precedes
    // Collections even though landscape entries sit between the macOS ones in the listing.
    EXPECT_EQ(rows,
              (QStringList{"macOS/macOS14/1", "macOS/macOS13/2", "Collections/landscapes/2"}));
}

// The release collections' header, listed first, sits flush with the top of the sidebar; the
// Collections header keeps its gap, also when it opens the list.
TEST_F(BrowserModelTest, OnlyTheReleaseSectionSitsFlush) {
    // The flush section name is a sidebar property, read here before any load.
    const QString flush = model.sidebar()->property("flushSection").toString();
    load();
    EXPECT_EQ(model.sidebar()->rows().first().section, flush);
    // Keeping only landscape entries leaves Collections as the first and only section, and its
    // rows must still not be the flush one.
    backend.listing.removeIf([](const SystemWallpaperItem& item) {
        return item.collection != WallpaperCollection::landscapes;
    });
    load();
    ASSERT_FALSE(model.sidebar()->rows().isEmpty());
    for (const SidebarRow& row : model.sidebar()->rows())
        EXPECT_NE(row.section, flush);
}

// The named collections of installed wallpapers follow the fifteen cases, in catalog order, under
// "Collections", and a row selects its collection by the id it carries.
TEST_F(BrowserModelTest, NamedCollectionsFollowTheCasesAndAreSelectedByTheirRow) {
    const auto plains = WallpaperCollection::named("Plains");
    const auto meadow = WallpaperCollection::named("Green Meadow");
    // Plains is prepended, so it comes first in the listing, yet its row follows Landscapes. Its
    // two entries, Wheat and Heather, are counted together though they are apart in the listing.
    backend.listing.prepend(entry("static-p.png", "Wheat", Kind::staticImage, plains));
    backend.listing.append(entry("static-m.png", "Meadow", Kind::staticImage, meadow));
    backend.listing.append(entry("static-q.png", "Heather", Kind::staticImage, plains));
    load();
    QStringList rows;
    for (const SidebarRow& row : model.sidebar()->rows())
        rows.append(row.section + "/" + row.title + "/" + QString::number(row.count));
    EXPECT_EQ(rows,
              (QStringList{"macOS/Sonoma 14/1", "macOS/Ventura 13/2", "Collections/Landscapes/2",
                           "Collections/Plains/2", "Collections/Green Meadow/1"}));
    // Selection goes by the named collection's id, and the title becomes the collection's name.
    model.selectCollection(plains.id());
    EXPECT_EQ(shownNames(), (QStringList{"Wheat", "Heather"}));
    EXPECT_EQ(model.title(), "Plains");
    EXPECT_EQ(selectedRows(), QStringList{plains.id()});
}

struct SearchCase {
    const char* text;
    bool searching;
    QStringList shown;
};

TEST_F(BrowserModelTest, SearchTable) {
    load();
    model.selectCollection("landscapes");
    // With landscapes selected, a blank or whitespace-only text keeps that collection. Any other
    // text searches every collection, clears the row selection and titles the results with the raw
    // text in curly quotes, spaces included.
    const SearchCase cases[] = {
        // Spaces only are not a search: the selected collection stays.
        {"   ", false, {"Dune", "Big Dune"}},
        {"", false, {"Dune", "Big Dune"}},
        // Spans every collection, case-insensitive, in catalog order.
        {"dune", true, {"Dune", "Big Dune", "Duneside"}},
        // The leading space is kept: only a word after a space matches.
        {" dune", true, {"Big Dune"}},
        {"nothing", true, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text);
        model.setSearchText(c.text);
        EXPECT_EQ(model.isSearching(), c.searching);
        EXPECT_EQ(shownNames(), c.shown);
        EXPECT_EQ(model.title(), c.searching ? QString("Results for \u201C%1\u201D").arg(c.text)
                                             : QString("Landscapes"));
        EXPECT_EQ(selectedRows(), c.searching ? QStringList{} : QStringList{"landscapes"});
    }
    // The last case, "nothing", is still active here, so the empty state shows the search symbol
    // and quotes that text.
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.emptySymbol(), "magnifyingglass");
    EXPECT_EQ(model.emptyText(), "No wallpapers match \u201Cnothing\u201D");
    // Sidebar counts ignore the search.
    EXPECT_EQ(model.sidebar()->rows().last().count, 2);
}

TEST_F(BrowserModelTest, ClickingARowClearsTheSearch) {
    load();
    model.setSearchText("dune");
    // Selecting a row ends the search: the text is cleared, and only macOS13's Ventura and
    // Duneside are shown.
    model.selectCollection("macOS13");
    EXPECT_EQ(model.searchText(), "");
    EXPECT_EQ(shownNames(), (QStringList{"Ventura", "Duneside"}));
    EXPECT_EQ(selectedRows(), QStringList{"macOS13"});
}

TEST_F(BrowserModelTest, VanishedSelectionFallsBackToTheFirstCollectionWithEntries) {
    load();
    model.selectCollection("landscapes");
    // Landscapes loses all its entries before the reload, so the still-selected collection no
    // longer exists.
    backend.listing.removeIf([](const SystemWallpaperItem& i) {
        return i.collection == WallpaperCollection::landscapes;
    });
    ASSERT_TRUE(finish(model.loadItemsFast()));
    // The fallback is macOS14, the first collection in sidebar order, not the previous selection.
    EXPECT_EQ(model.activeCollection(), WallpaperCollection(WallpaperCollection::macOS14));
    EXPECT_EQ(selectedRows(), QStringList{"macOS14"});
}

TEST_F(BrowserModelTest, EmptyCatalogShowsTheEmptyState) {
    backend.listing.clear();
    load();
    EXPECT_TRUE(model.isEmpty());
    // With nothing listed, the title falls back to "Wallpapers" and the sidebar has no rows, not
    // even section headers.
    EXPECT_EQ(model.title(), "Wallpapers");
    EXPECT_EQ(model.emptySymbol(), "photo.on.rectangle");
    EXPECT_EQ(model.emptyText(), "No wallpapers found on this Mac");
    EXPECT_TRUE(model.sidebar()->rows().isEmpty());
}

TEST_F(BrowserModelTest, PickerOnlyWhenAnAerialIsShown) {
    load();
    EXPECT_TRUE(model.showsAerialPicker());
    // The kind text of an aerial follows the aerial mode, live or still; a static image reads
    // plain "Still".
    EXPECT_EQ(model.tiles()->tiles().first().kindText, "Aerial \u00B7 Live");
    model.setAerialModeRawValue("still");
    EXPECT_EQ(model.tiles()->tiles().first().kindText, "Aerial \u00B7 Still");
    model.selectCollection("landscapes");
    EXPECT_FALSE(model.showsAerialPicker());
    EXPECT_EQ(model.tiles()->tiles().first().kindText, "Still");
    // Searching "horizon" brings Sonoma Horizon into the results from macOS14, so the picker
    // returns while landscapes is still the selected collection.
    model.setSearchText("horizon");
    EXPECT_TRUE(model.showsAerialPicker());
}

struct AppliedCase {
    const char* what;
    SystemWallpaperItem item;
    QString saved;
    bool applied;
};

TEST_F(BrowserModelTest, AppliedToTable) {
    // section('/', 0, -2) drops the last path segment, so root is the parent of the aerials
    // directory. A directory such as /a/b/Aerials gives /a/b.
    const QString root = backend.aerialsDirectory().section('/', 0, -2);
    const auto still = entry("static-Dune.heic", "Dune", Kind::staticImage,
                             WallpaperCollection::landscapes, file("/pics/Dune.heic"));
    const auto aerial = entry("A1", "Horizon", Kind::aerial, WallpaperCollection::macOS14);
    const auto downloaded = entry("A2", "Coast", Kind::aerial, WallpaperCollection::macOS14,
                                  file(backend.aerialsDirectory() + "/coast-file.mov"));
    // A static entry matches only its own local file, after dot segments are resolved. An aerial
    // without a local file matches its id's poster or agent video. An aerial with a local file
    // matches by that file's stem, so the id-named video no longer counts. The comparison is
    // case-sensitive.
    const AppliedCase cases[] = {
        {"local file", still, "/pics/Dune.heic", true},
        {"local file, unresolved dots", still, "/pics/x/../Dune.heic", true},
        {"other local file", still, "/pics/Dune2.heic", false},
        {"same stem outside the catalog", still, "/elsewhere/Dune.heic", false},
        {"poster", aerial, backend.postersDirectory() + "/A1-poster.png", true},
        {"agent folder under the id", aerial, backend.agentVideosDirectory() + "/A1.mov", true},
        {"agent folder, other id", aerial, backend.agentVideosDirectory() + "/B7.mov", false},
        {"catalog file with the local stem", downloaded, root + "/Posters/coast-file.png", true},
        {"catalog file with the id, not the stem", downloaded,
         backend.agentVideosDirectory() + "/A2.mov", false},
        {"stem is case-sensitive", aerial, backend.agentVideosDirectory() + "/a1.mov", false},
    };
    for (const AppliedCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.appliedTo(c.item, file(c.saved)), c.applied);
    }
    // With no saved URL, no entry counts as applied.
    EXPECT_FALSE(model.appliedTo(still, std::nullopt));
}

TEST(WallpaperTileModelTest, PercentagesAreCut) {
    // The fraction is cut, not rounded: 0.426 gives 42 and 0.999 gives 99, so only 1.0 reads 100.
    const std::pair<double, const char*> cases[] = {
        {0.0, "Downloading 0%"},
        {0.426, "Downloading 42%"},
        {0.999, "Downloading 99%"},
        {1.0, "Downloading 100%"},
    };
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(WallpaperTileModel::downloadingText(fraction), text) << fraction;
}

TEST_F(BrowserModelTest, SecondToastWithinItsTimeLastsItsFullTime) {
    // First toast at t=0, second at t=2, which then runs to 4.5. At t=4 the first one's hide falls
    // due and is ignored; at 4.49 the second is still shown, and at 4.51 it is gone.
    model.notices()->showToast("first");
    platform.scheduler.advanceSeconds(2.0);
    model.notices()->showToast("second");
    platform.scheduler.advanceSeconds(2.0); // the first one's hide is due now
    EXPECT_EQ(model.notices()->toastMessage(), "second");
    platform.scheduler.advanceSeconds(0.49);
    EXPECT_TRUE(model.notices()->hasToast());
    platform.scheduler.advanceSeconds(0.02);
    EXPECT_FALSE(model.notices()->hasToast());
}

TEST_F(BrowserModelTest, DownloadShowsProgressThenPrefixedToast) {
    load();
    // A1 has no local file, so performing it starts one download. setProgress then feeds 0.426 to
    // the tile, and row 0 reads it as "Downloading 42%".
    model.perform("A1", /*lockScreen=*/true);
    ASSERT_EQ(backend.downloads.size(), 1);
    backend.setProgress("A1", 0.426);
    auto tile = model.tiles()->tile("A1");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->busy());
    EXPECT_EQ(model.tiles()->data(model.tiles()->index(0), WallpaperTileModel::DownloadTextRole),
              "Downloading 42%");
    // A busy tile ignores both its actions.
    model.perform("A1", true);
    model.perform("A1", false);
    EXPECT_EQ(backend.downloads.size(), 1);

    // Finishing download 0 continues into the apply. Only the login is set, as a video, with one
    // state-change post and one reassert. The toast carries the "Downloaded." prefix.
    backend.finishDownload(0);
    ASSERT_TRUE(waitUntil([&] { return model.notices()->hasToast(); }));
    EXPECT_EQ(model.notices()->toastMessage(), "Downloaded. Your lock screen is set");
    ASSERT_EQ(backend.applies.size(), 1);
    ASSERT_TRUE(backend.applies[0].login);
    EXPECT_FALSE(backend.applies[0].desktop);
    EXPECT_EQ(backend.applies[0].login->kind(), LoginSource::Kind::video);
    EXPECT_EQ(backend.stateChangedPosts, 1);
    EXPECT_EQ(backend.reasserts, 1);
    tile = model.tiles()->tile("A1");
    EXPECT_FALSE(tile->busy());
    EXPECT_TRUE(tile->isCurrentLock);
    EXPECT_FALSE(tile->isCurrentDesktop);
    EXPECT_TRUE(tile->isDownloaded);
}

TEST_F(BrowserModelTest, StillAerialSetsThePosterAndShowsItsBadge) {
    // Giving A1 a local file skips the download. In still mode, use() applies A1's poster file as
    // a desktop image instead of the video.
    backend.listing[0].localContentURL = file(backend.aerialsDirectory() + "/A1.mov");
    load();
    model.setAerialMode(SystemWallpaperBrowserModel::AerialMode::still);
    ASSERT_TRUE(finish(model.use("A1", Target::desktop)));
    ASSERT_EQ(backend.applies.size(), 1);
    ASSERT_TRUE(backend.applies[0].desktop);
    EXPECT_EQ(backend.applies[0].desktop->kind(), DesktopSource::Kind::image);
    EXPECT_EQ(backend.applies[0].desktop->url(), file(backend.posterFile("A1")));
    EXPECT_EQ(model.notices()->toastMessage(), "Your desktop is set");
    EXPECT_TRUE(model.tiles()->tile("A1")->isCurrentDesktop);
}

// arrange, when set, sets up the fake so A1 fails after its download; when empty, the download
// itself fails. message is the alert text expected.
struct FailureCase {
    const char* what;
    std::function<void(FakeBrowserBackend&)> arrange;
    QString message;
};

// Each case builds its own fake and model, so saved pictures, posts and tile state from one case
// do not carry into the next.
TEST_F(BrowserModelTest, FailuresBecomeTheCouldNotUseAlertAndChangeNothing) {
    const FailureCase cases[] = {
        {"download",
         {},
         WallpaperDownloadErrors::badResponse("Sonoma Horizon", 404).localizedDescription()},
        {"poster", [](FakeBrowserBackend& b) { b.postersWork = false; },
         WallpaperDownloadErrors::extractionFailed("Sonoma Horizon").localizedDescription()},
        {"switcher", [](FakeBrowserBackend& b) { b.applyResult = Error("X", 1, "Paused."); },
         "Paused."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBrowserBackend fake;
        fake.listing = backend.listing;
        // Arranged cases give A1 a local file so no download runs; the failure then comes from the
        // poster or from the apply.
        if (c.arrange) {
            fake.listing[0].localContentURL = file(fake.aerialsDirectory() + "/A1.mov");
            c.arrange(fake);
        }
        SystemWallpaperBrowserModel browser(platform.platform, fake, nullptr);
        ASSERT_TRUE(finish(browser.loadItemsFast()));
        // Only the poster case runs in still mode, the only mode that needs a poster. The others
        // use live mode.
        browser.setAerialModeRawValue(c.arrange && QString(c.what) == "poster" ? "still" : "live");
        browser.perform("A1", false);
        // The download case has no local file, so perform() starts a download, and it is finished
        // here with a 404.
        if (!c.arrange)
            fake.finishDownload(0, WallpaperDownloadErrors::badResponse("Sonoma Horizon", 404));
        ASSERT_TRUE(waitUntil([&] { return browser.notices()->hasAlert(); }));
        EXPECT_EQ(browser.notices()->alertTitle(), "Could not use \"Sonoma Horizon\"");
        EXPECT_EQ(browser.notices()->alertMessage(), c.message);
        EXPECT_FALSE(browser.notices()->alertId().isEmpty());
        EXPECT_FALSE(browser.notices()->hasToast());
        EXPECT_FALSE(fake.savedDesktop);
        EXPECT_EQ(fake.stateChangedPosts, 0);
        // After the alert the tile leaves its busy state, so it can be used again.
        EXPECT_TRUE(waitUntil([&] { return !browser.tiles()->tile("A1")->busy(); }));
    }
}

TEST_F(BrowserModelTest, AppearingAgainStartsFresh) {
    load();
    model.setAerialModeRawValue("still");
    model.setSearchText("dune");
    backend.gate.lock(); // the scan is slow: the sheet must not wait for it
    model.appear();
    // appear() resets the mode to live, clears the search and drops the tiles at once, without
    // waiting for the held scan.
    EXPECT_EQ(model.aerialModeRawValue(), "live");
    EXPECT_EQ(model.searchText(), "");
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_EQ(model.tiles()->rowCount(), 0);
    backend.gate.unlock();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoaded(); }));
    // One tile once the scan ends: the reload shows macOS14 again, which holds one entry.
    EXPECT_EQ(model.tiles()->rowCount(), 1);
}

TEST_F(BrowserModelTest, ThumbnailsDecodeOncePerAskedTileAt480) {
    load();
    model.tiles()->requestThumbnail(0);
    model.tiles()->requestThumbnail(0);
    // A second request for the same row starts no second decode, and the one decode asks for at
    // most 480 pixels.
    ASSERT_EQ(images.requests.size(), 1);
    EXPECT_EQ(images.requests[0].maxPixelSize, 480);
    EXPECT_TRUE(model.tiles()->thumbnailSource("A1").isEmpty());
    images.finishAll();
    EXPECT_TRUE(model.tiles()->thumbnailSource("A1").toString().startsWith("image://preview/"));
}

} // namespace

namespace {

TEST_F(BrowserModelTest, TileWhoseEntryDownloadsElsewhereIgnoresItsActions) {
    load();
    backend.setProgress("A1", 0.5); // a download started by another caller
    // The tile is busy from the progress alone, so neither action starts a download or an apply,
    // and applying stays false.
    model.perform("A1", false);
    model.perform("A1", true);
    EXPECT_TRUE(backend.downloads.isEmpty());
    EXPECT_TRUE(backend.applies.isEmpty());
    EXPECT_FALSE(model.tiles()->tile("A1")->applying);
    EXPECT_TRUE(model.tiles()->tile("A1")->busy());
}

TEST_F(BrowserModelTest, UnknownEntryOrCollectionChangesNothing) {
    load();
    model.selectCollection("noSuchCollection");
    // An unknown collection id leaves the selection on macOS14.
    EXPECT_EQ(selectedRows(), QStringList{"macOS14"});
    // use() with an unknown id still completes, but applies nothing and raises no alert.
    ASSERT_TRUE(finish(model.use("missing", Target::desktop)));
    EXPECT_TRUE(backend.applies.isEmpty());
    EXPECT_FALSE(model.notices()->hasAlert());
}

} // namespace
