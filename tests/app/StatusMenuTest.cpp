/*
 * Tests StatusMenu::build, which turns a StatusMenu::State into the ordered list of menu items,
 * along with its thumbnail, action-name and StatusIcon helpers. Each test fills a State, builds
 * the items and reads them through the titles and find helpers. When an image loader is passed, it
 * is a FakeImageLoader: its requests list shows what build asked to load, and its cache plus
 * finish let a later build pick up the loaded image. Passing nullptr builds the menu without any
 * image loading.
 */
#include "app/StatusMenu.h"

#include "app/StatusIcon.h"
#include "support/FakeImageLoader.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using Action = StatusMenu::Action;

namespace {

const QUrl sunset = QUrl::fromLocalFile("/Pictures/Sunset.heic");
const QUrl lake = QUrl::fromLocalFile("/Pictures/Lake.jpg");

// Separators become an em dash so that one comparison checks the whole layout, separators
// included.
QStringList titles(const QList<StatusMenu::Item>& items) {
    QStringList result;
    for (const auto& item : items)
        result << (item.separator ? QStringLiteral("—") : item.title);
    return result;
}

// When no item matches, the test gets a non-fatal failure and a reference to a static default
// item, so later field checks still run against default values.
const StatusMenu::Item& find(const QList<StatusMenu::Item>& items, const QString& title) {
    for (const auto& item : items)
        if (item.title == title)
            return item;
    static StatusMenu::Item none;
    ADD_FAILURE() << "no item " << title.toStdString();
    return none;
}

// A default State sets neither wallpaper, so both rows read "Not set" and show the photo symbol,
// and no image is requested. Swap and Reapply stay disabled because there is no pair to act on.
TEST(StatusMenu, ItemsInOrderWithNotSetAndDisabledSwapWithoutAPair) {
    FakeImageLoader images;
    const auto items = StatusMenu::build({}, &images);
    EXPECT_EQ(titles(items),
              (QStringList{"Desktop: Not set", "Lock Screen: Not set", "—", "Swap Wallpapers",
                           "Reapply Wallpapers", "Browse Wallpapers…", "—", "Pause Switching",
                           "Launch at Login", "—", "Open Plindo", "Quit Plindo"}));
    EXPECT_EQ(items[0].symbol, "photo");
    EXPECT_EQ(items[1].symbol, "photo");
    EXPECT_EQ(items[0].action, Action::openWindow);
    EXPECT_FALSE(find(items, "Swap Wallpapers").enabled);
    EXPECT_FALSE(find(items, "Reapply Wallpapers").enabled);
    EXPECT_TRUE(find(items, "Reapply Wallpapers").alternate);
    EXPECT_EQ(find(items, "Reapply Wallpapers").action, Action::refresh);
    EXPECT_EQ(find(items, "Quit Plindo").shortcut, "Ctrl+Q");
    EXPECT_TRUE(images.requests.isEmpty());
}

// Turning supportsAlternates off makes Reapply an ordinary item placed directly after Swap,
// enabled once both wallpapers are set.
TEST(StatusMenu, WithoutAlternatesReapplyIsAnItemOfItsOwn) {
    StatusMenu::State state;
    state.desktop = sunset;
    state.login = lake;
    state.supportsAlternates = false;
    const auto items = StatusMenu::build(state, nullptr);
    const auto& reapply = find(items, "Reapply Wallpapers");
    EXPECT_FALSE(reapply.alternate);
    EXPECT_TRUE(reapply.enabled);
    EXPECT_EQ(titles(items).indexOf("Reapply Wallpapers"),
              titles(items).indexOf("Swap Wallpapers") + 1);
}

TEST(StatusMenu, EnabledAndCheckedStates) {
    // Each row gives the inputs (paused, loginItem) and the expected Swap and Reapply state; for
    // example, a paused state disables both.
    struct Row {
        bool paused;
        bool loginItem;
        bool swapEnabled;
    };
    const Row rows[] = {{false, false, true}, {true, false, false}, {false, true, true}};
    for (const Row& row : rows) {
        StatusMenu::State state;
        state.desktop = sunset;
        state.login = lake;
        state.paused = row.paused;
        state.loginItemEnabled = row.loginItem;
        const auto items = StatusMenu::build(state, nullptr);
        EXPECT_EQ(find(items, "Swap Wallpapers").enabled, row.swapEnabled);
        EXPECT_EQ(find(items, "Reapply Wallpapers").enabled, row.swapEnabled);
        EXPECT_TRUE(find(items, "Pause Switching").checkable);
        EXPECT_EQ(find(items, "Pause Switching").checked, row.paused);
        EXPECT_EQ(find(items, "Launch at Login").checked, row.loginItem);
        EXPECT_TRUE(find(items, "Browse Wallpapers…").enabled);
    }
}

// Without subtitle support, the file's base name is folded into the title, as in "Desktop:
// Sunset". With support, it moves to the subtitle, and an unset wallpaper reads "Not set" there.
TEST(StatusMenu, CombinedTitleOrSubtitle) {
    StatusMenu::State state;
    state.desktop = sunset;
    auto items = StatusMenu::build(state, nullptr);
    EXPECT_EQ(items[0].title, "Desktop: Sunset");
    EXPECT_TRUE(items[0].subtitle.isEmpty());
    state.supportsSubtitles = true;
    items = StatusMenu::build(state, nullptr);
    EXPECT_EQ(items[0].title, "Desktop");
    EXPECT_EQ(items[0].subtitle, "Sunset");
    EXPECT_EQ(items[1].subtitle, "Not set");
}

// Video extensions match whatever their letter case, and such files get the play symbol with no
// thumbnail and no load request.
TEST(StatusMenu, VideoSymbolByExtensionInAnyCase) {
    for (const char* name : {"/v/Clip.MP4", "/v/clip.mov", "/v/a.M4v"}) {
        StatusMenu::State state;
        state.login = QUrl::fromLocalFile(name);
        FakeImageLoader images;
        const auto items = StatusMenu::build(state, &images);
        EXPECT_EQ(items[1].symbol, "play.rectangle") << name;
        EXPECT_FALSE(items[1].thumbnail);
        EXPECT_TRUE(images.requests.isEmpty()) << "videos are not decoded";
    }
}

// The first build finds nothing cached, so it requests the image at 160 pixels and shows the photo
// symbol meanwhile. Once the image is cached and the request is finished, the next build drops the
// symbol and uses a 40 by 25 thumbnail without requesting again.
TEST(StatusMenu, UncachedImageIsRequestedAndThumbnailedOnTheNextOpening) {
    FakeImageLoader images;
    StatusMenu::State state;
    state.login = lake;
    auto items = StatusMenu::build(state, &images);
    EXPECT_EQ(items[1].symbol, "photo");
    ASSERT_EQ(images.requests.size(), 1);
    EXPECT_EQ(images.requests[0].url, lake);
    EXPECT_EQ(images.requests[0].maxPixelSize, 160);

    images.cache.insert(lake, FakeImageLoader::solidImage(Qt::green, QSize(160, 90)));
    images.finish(0, images.cache.value(lake));
    items = StatusMenu::build(state, &images);
    ASSERT_TRUE(items[1].thumbnail);
    EXPECT_TRUE(items[1].symbol.isEmpty());
    EXPECT_EQ(items[1].thumbnail->deviceIndependentSize(), QSizeF(40, 25));
    EXPECT_EQ(images.requests.size(), 1) << "a cached image is not requested again";
}

// A 400 by 100 image at scale 2 gives an 80 by 50 pixel thumbnail: its height is scaled to fill
// the 50 pixels and the extra width is cropped. The rounded corner leaves pixel (0, 0)
// transparent.
TEST(StatusMenu, ThumbnailFillsAndRoundsItsCorners) {
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QImage thumb = StatusMenu::thumbnail(wide, 2.0);
    ASSERT_EQ(thumb.size(), QSize(80, 50));
    EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0) << "corner clipped";
    EXPECT_EQ(thumb.pixelColor(40, 25), QColor(Qt::blue)) << "filled to the centre";
    EXPECT_EQ(thumb.pixelColor(40, 0).alpha(), 255) << "scaled to fill the height";
}

TEST(StatusIcon, TwoFramesOffsetDiagonally) {
    const QImage icon = StatusIcon::image(1.0, Qt::black);
    ASSERT_EQ(icon.size(), QSize(19, 19));
    // Images count rows from the top, so 18 minus yFromBottom turns the argument into a row
    // counted from the bottom of the 19-pixel icon.
    auto inked = [&](int x, int yFromBottom) {
        return qAlpha(icon.pixel(x, 18 - yFromBottom)) > 0;
    };
    EXPECT_TRUE(inked(1, 13)) << "left edge of the upper-left frame";
    EXPECT_TRUE(inked(17, 5)) << "right edge of the lower-right frame";
    EXPECT_FALSE(inked(17, 15)) << "the upper right stays empty";
    EXPECT_FALSE(inked(1, 3)) << "the lower left stays empty";
}

// Every action except none has a non-empty name that actionNamed maps back to it. An unknown name
// maps to nullopt.
TEST(StatusMenu, EveryActionHasANameThatReadsBack) {
    for (const Action action :
         {Action::openWindow, Action::swapWallpapers, Action::refresh, Action::browse,
          Action::togglePause, Action::toggleLoginItem, Action::quit}) {
        const QString name = StatusMenu::actionName(action);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(StatusMenu::actionNamed(name), action) << name.toStdString();
    }
    EXPECT_TRUE(StatusMenu::actionName(Action::none).isEmpty());
    EXPECT_EQ(StatusMenu::actionNamed(QStringLiteral("rm -rf")), std::nullopt);
}

} // namespace
