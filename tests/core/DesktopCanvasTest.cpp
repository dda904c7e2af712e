// The desktop canvas: which windows exist for which content, and in which order requests win.
#include "core/DesktopCanvas.h"

#include "platform/CoverGeometry.h"
#include "support/FakeCanvasWindowFactory.h"
#include "support/FakeImageLoader.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Wires a DesktopCanvas to a fake screen list, window factory and image loader. The canvas is
// declared last so it is constructed after the members it takes by reference.
struct CanvasHarness {
    FakeScreens screens;
    FakeCanvasWindowFactory windows;
    FakeImageLoader images;
    DesktopCanvas canvas{screens, windows, images};

    // Assigning the displays directly, unlike setDisplays in the tests, sets the starting layout
    // without simulating a display change.
    CanvasHarness() { screens.displays = twoDisplays(); }

    // Both helpers build sources under /p/, so a test can compare shown content with a freshly
    // built source by name alone.
    static DesktopSource image(const char* name) {
        return DesktopSource::image(QUrl::fromLocalFile(QStringLiteral("/p/") + name));
    }
    static DesktopSource video(const char* name) {
        return DesktopSource::video(QUrl::fromLocalFile(QStringLiteral("/p/") + name));
    }
};

// Tests compare only the top-left pixel, which is enough to tell the solid test images apart by
// colour.
QColor colorOf(const FakeCanvasWindowFactory::WindowRecord& window) {
    return window.image.pixelColor(0, 0);
}

} // namespace

// Decoding is asynchronous. Until the loader finishes, no window exists and content stays empty.
// Afterwards there is one window per display, in display order, each covering that display's
// frame.
TEST(DesktopCanvas, ImageCoversEveryDisplayOnceDecoded) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    ASSERT_EQ(h.images.requests.size(), 1);
    // Largest pixel size: 1920 × 2 on display 1.
    EXPECT_EQ(h.images.requests[0].maxPixelSize, 3840);
    EXPECT_TRUE(h.windows.windows.isEmpty());
    EXPECT_FALSE(h.canvas.content());

    h.images.finish(0, FakeImageLoader::solidImage(Qt::green));
    const auto shown = h.windows.visibleWindows();
    ASSERT_EQ(shown.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i]->display, twoDisplays()[i]);
        EXPECT_EQ(shown[i]->frame, twoDisplays()[i].frame);
        EXPECT_FALSE(shown[i]->isVideo);
        EXPECT_EQ(colorOf(*shown[i]), QColor(Qt::green));
    }
    // displaysWithWindows lists display numbers. content reports the source only once it is
    // actually on screen.
    EXPECT_EQ(h.canvas.displaysWithWindows(), (QList<quint32>{1u, 2u}));
    EXPECT_EQ(h.canvas.content(), CanvasHarness::image("a.png"));
    EXPECT_EQ(DesktopCanvas::windowIdentifier, "PlindoCanvas");
}

// decodeSize is the largest frame side times the display's scale, with 1800 as the floor. For
// example, 1280 × 800 at 1.0 gives 1280 and is raised to 1800; 1920 × 1.5 gives 2880; 1512.5 × 2
// gives 3025. With no displays, the floor alone applies.
TEST(DesktopCanvas, DecodeSizeIsTheLargestPixelSideAndAtLeast1800) {
    struct Case {
        QList<Display> displays;
        int size;
    };
    const Case cases[] = {
        {{}, 1800},
        {{Display{1u, QRectF(0, 0, 1280, 800), 1.0}}, 1800},
        {{Display{1u, QRectF(0, 0, 1280, 800), 1.0}, Display{2u, QRectF(0, 0, 1080, 1920), 1.5}},
         2880},
        {{Display{1u, QRectF(0, 0, 1512.5, 982), 2.0}}, 3025},
    };
    for (const Case& c : cases) {
        CanvasHarness h;
        h.screens.displays = c.displays;
        EXPECT_EQ(h.canvas.decodeSize(), c.size);
    }
}

// Each show starts its own request, and only the latest show's result reaches the screen. Even
// when the older decode finishes first, its windows are never created.
TEST(DesktopCanvas, LaterShowWinsWhicheverDecodeFinishesFirst) {
    // Both finishing orders are run, so the rule is checked whether the stale decode arrives
    // before or after the current one.
    for (const bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "B decodes first" : "A decodes first");
        CanvasHarness h;
        h.canvas.show(CanvasHarness::image("a.png"));
        h.canvas.show(CanvasHarness::image("b.png"));
        ASSERT_EQ(h.images.requests.size(), 2);
        if (newerFirst) {
            h.images.finish(1, FakeImageLoader::solidImage(Qt::blue));
            h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
        } else {
            h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
            h.images.finish(1, FakeImageLoader::solidImage(Qt::blue));
        }
        const auto shown = h.windows.visibleWindows();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(colorOf(*shown[0]), QColor(Qt::blue));
        EXPECT_EQ(colorOf(*shown[1]), QColor(Qt::blue));
        // Windows for A were never made.
        EXPECT_EQ(h.windows.windows.size(), 2);
        EXPECT_EQ(h.canvas.content(), CanvasHarness::image("b.png"));
    }
}

// tearDown invalidates the pending decode, so its late result creates nothing. The canvas is then
// idle, and display changes build no windows either.
TEST(DesktopCanvas, TearDownWhileDecodingShowsNothing) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    h.canvas.tearDown();
    h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
    EXPECT_TRUE(h.windows.windows.isEmpty());
    EXPECT_FALSE(h.canvas.content());
    // Display changes do nothing while idle.
    h.screens.setDisplays({Display{9u, QRectF(0, 0, 100, 100), 1.0}});
    EXPECT_TRUE(h.windows.windows.isEmpty());
}

// A decode that yields no image leaves the previous windows and content in place instead of
// clearing the desktop.
TEST(DesktopCanvas, UndecodableImageKeepsWhatWasShown) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
    h.canvas.show(CanvasHarness::image("broken.png"));
    h.images.finish(1, std::nullopt);
    const auto shown = h.windows.visibleWindows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(colorOf(*shown[0]), QColor(Qt::red));
    EXPECT_EQ(h.canvas.content(), CanvasHarness::image("a.png"));
}

// When the loader's cache already holds the URL, windows appear within show itself, before any
// request is finished.
TEST(DesktopCanvas, CachedImageShowsSynchronously) {
    CanvasHarness h;
    const auto source = CanvasHarness::image("a.png");
    h.images.cache.insert(source.url(), FakeImageLoader::solidImage(Qt::yellow));
    h.canvas.show(source);
    EXPECT_EQ(h.windows.visibleWindows().size(), 2);
}

// Display changes reconcile windows in place. A changed frame moves the existing window, a removed
// display destroys its window, and a new numbered display gets a window showing the current image.
TEST(DesktopCanvas, WindowsFollowTheDisplays) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    h.images.finishAll();
    ASSERT_EQ(h.windows.windows.size(), 2);
    // Holding the first two records lets later steps check that these exact windows were reused
    // rather than recreated.
    auto first = h.windows.windows[0];
    auto second = h.windows.windows[1];

    // Resolution change of display 1: same window, new frame.
    QList<Display> changed = twoDisplays();
    changed[0].frame = QRectF(0, 0, 2560, 1440);
    h.screens.setDisplays(changed);
    EXPECT_EQ(h.windows.windows.size(), 2);
    EXPECT_FALSE(first->destroyed);
    EXPECT_EQ(first->frame, QRectF(0, 0, 2560, 1440));
    // Only the changed display's window was resized; the untouched one received no setFrame call
    // at all.
    EXPECT_EQ(first->setFrameCount, 1);
    EXPECT_EQ(second->setFrameCount, 0);

    // Unplugging display 2 removes its window.
    h.screens.setDisplays({changed[0]});
    EXPECT_TRUE(second->destroyed);
    EXPECT_FALSE(first->destroyed);
    EXPECT_EQ(h.canvas.displaysWithWindows(), QList<quint32>{1u});

    // A new display gets a window with the same image; one without a number gets none.
    h.screens.setDisplays({changed[0], Display{5u, QRectF(-800, 0, 800, 600), 1.0},
                           Display{std::nullopt, QRectF(0, -600, 800, 600), 1.0}});
    EXPECT_EQ(h.canvas.displaysWithWindows(), (QList<quint32>{1u, 5u}));
    EXPECT_EQ(h.windows.liveWindows().last()->image, first->image);

    // A sweep with unchanged displays reuses every window and only orders it front.
    const int fronts = first->orderFrontCount;
    const int made = int(h.windows.windows.size());
    h.canvas.reconcile();
    EXPECT_EQ(int(h.windows.windows.size()), made);
    EXPECT_EQ(first->orderFrontCount, fronts + 1);
    EXPECT_EQ(first->setFrameCount, 1);
}

// A video needs no decode. show creates one playing player at once, and every display's window
// shares it, including displays added later.
TEST(DesktopCanvas, OneMutedPlayerServesEveryDisplay) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::video("clip.mov"));
    ASSERT_EQ(h.windows.players.size(), 1);
    auto player = h.windows.players[0];
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->url, QUrl::fromLocalFile("/p/clip.mov"));
    const auto shown = h.windows.visibleWindows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0]->isVideo);
    // Window records point at the player record, so matching get() means both windows use that
    // single player.
    EXPECT_EQ(shown[0]->player, player.get());
    EXPECT_EQ(shown[1]->player, player.get());
    // An empty request list shows that videos bypass the image loader.
    EXPECT_TRUE(h.images.requests.isEmpty());

    // A display added later shows the same player.
    QList<Display> three = twoDisplays();
    three.append(Display{3u, QRectF(3200, 0, 800, 600), 1.0});
    h.screens.setDisplays(three);
    EXPECT_EQ(h.windows.players.size(), 1);
    EXPECT_EQ(h.windows.liveWindows().last()->player, player.get());
}

// Switching from video to image keeps the video windows playing until the image decodes, so the
// desktop never goes blank. After that, the player is stopped and destroyed, and two live windows
// show the image.
TEST(DesktopCanvas, VideoStaysUntilTheNextImageHasDecoded) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::video("clip.mov"));
    auto player = h.windows.players[0];
    h.canvas.show(CanvasHarness::image("a.png"));
    EXPECT_EQ(h.windows.visibleWindows().size(), 2);
    EXPECT_TRUE(h.windows.visibleWindows()[0]->isVideo);
    EXPECT_TRUE(player->playing);

    h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
    EXPECT_TRUE(player->destroyed);
    EXPECT_FALSE(player->playing);
    const auto shown = h.windows.visibleWindows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown[0]->isVideo);
    EXPECT_FALSE(shown[1]->isVideo);
    EXPECT_EQ(h.windows.liveWindows().size(), 2);
}

// Going from image to video replaces the content at once. The earlier image decode, finishing
// afterwards, is ignored and the content stays video.
TEST(DesktopCanvas, ImageThenVideoReplacesAtOnceAndIgnoresTheStaleDecode) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    h.canvas.show(CanvasHarness::video("clip.mov"));
    h.images.finish(0, FakeImageLoader::solidImage(Qt::red));
    const auto shown = h.windows.visibleWindows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0]->isVideo);
    EXPECT_TRUE(h.canvas.content()->isVideo());
}

// Calling tearDown twice is harmless. It destroys the player and every window, and later display
// changes build nothing. One show and two tear-downs must push the generation to at least 3.
TEST(DesktopCanvas, TearDownStopsPlaybackAndRemovesEverything) {
    CanvasHarness h;
    h.canvas.show(CanvasHarness::video("clip.mov"));
    auto player = h.windows.players[0];
    h.canvas.tearDown();
    h.canvas.tearDown();
    EXPECT_TRUE(player->destroyed);
    EXPECT_TRUE(h.windows.liveWindows().isEmpty());
    EXPECT_FALSE(h.canvas.content());
    EXPECT_GE(h.canvas.generation(), 3);
    h.screens.setDisplays(twoDisplays());
    EXPECT_TRUE(h.windows.liveWindows().isEmpty());
}

// coverRect scales the image, keeping its aspect ratio, until it fills the bounds, then centres it
// so the overflow is cropped equally on both sides. For example, 1000 × 500 into 1920 × 1080
// scales by 2.16 to 2160 × 1080 and shifts left by (2160 − 1920) / 2 = 120. A zero width or height
// gives an empty rect.
TEST(CoverGeometry, FillsAndCentres) {
    struct Case {
        QSizeF image;
        QSizeF bounds;
        QRectF rect;
    };
    const Case cases[] = {
        {{1000, 500}, {1920, 1080}, {-120, 0, 2160, 1080}},
        {{500, 1000}, {1000, 1000}, {0, -500, 1000, 2000}},
        {{1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},
        {{0, 0}, {1920, 1080}, {}},
        {{100, 0}, {1920, 1080}, {}},
    };
    for (const Case& c : cases) {
        const QRectF rect = coverRect(c.image, c.bounds);
        EXPECT_EQ(rect, c.rect) << c.image.width() << "x" << c.image.height();
    }
    // The scale is max(1920 / 1000, 1080 / 500) = 2.16, compared with a floating-point tolerance.
    EXPECT_DOUBLE_EQ(coverRect({1000, 500}, {1920, 1080}).width() / 1000, 2.16);
}

namespace {

// Adds a fake display-visibility source as the canvas's fourth argument, so video frames can
// depend on covered displays, lock, sleep and battery state.
struct VisibleCanvasHarness {
    FakeScreens screens;
    FakeCanvasWindowFactory windows;
    FakeImageLoader images;
    FakeDisplayVisibility visibility;
    DesktopCanvas canvas{screens, windows, images, &visibility};

    VisibleCanvasHarness() { screens.displays = twoDisplays(); }

    // After a second video is shown, the last player record is the live one.
    FakeCanvasWindowFactory::PlayerRecord& player() { return *windows.players.last(); }
    // Reports whether the live window on the given display receives frames. A display with no live
    // window counts as not receiving.
    bool receives(quint32 display) const {
        for (const auto& window : windows.liveWindows())
            if (window->display.number == display)
                return window->receivesFrames;
        return false;
    }
};

} // namespace

// Frames go only to uncovered displays, and lock or sleep stops them everywhere whatever the
// settings. Battery stops them only when battery pausing is on. Covered numbers that match no
// display are ignored. When nothing receives, the player is paused but never stopped, and the
// windows stay visible.
TEST(DesktopCanvas, VideoReachesOnlyTheDisplaysSomeoneCanSee) {
    struct Case {
        const char* name;
        QSet<quint32> covered;
        bool locked, asleep, onBattery;
        DesktopCanvas::VideoPausing pausing;
        QList<quint32> receiving;
    };
    // As the cases show, VideoPausing's first flag governs covered displays and its second governs
    // battery.
    const DesktopCanvas::VideoPausing both{true, true};
    const Case cases[] = {
        {"all seen", {}, false, false, false, both, {1u, 2u}},
        {"display 1 covered", {1u}, false, false, false, both, {2u}},
        {"display 2 covered", {2u}, false, false, false, both, {1u}},
        {"both covered", {1u, 2u}, false, false, false, both, {}},
        {"covered, but not pausing when covered",
         {1u, 2u},
         false,
         false,
         false,
         {false, true},
         {1u, 2u}},
        {"locked", {}, true, false, false, both, {}},
        {"asleep", {}, false, true, false, both, {}},
        {"locked, not pausing when covered", {}, true, false, false, {false, false}, {}},
        {"on battery", {}, false, false, true, both, {}},
        {"on battery, not pausing on battery", {1u}, false, false, true, {true, false}, {2u}},
        {"a display number nobody has", {7u}, false, false, false, both, {1u, 2u}},
    };
    for (const Case& c : cases) {
        VisibleCanvasHarness h;
        h.canvas.setVideoPausing(c.pausing);
        h.visibility.covered = c.covered;
        h.visibility.locked = c.locked;
        h.visibility.asleep = c.asleep;
        h.visibility.onBattery = c.onBattery;
        // Visibility is set before show, so the video's very first frames already follow it.
        h.canvas.show(CanvasHarness::video("v.mov"));

        EXPECT_EQ(h.canvas.displaysReceivingFrames(), c.receiving) << c.name;
        for (quint32 number : {1u, 2u})
            EXPECT_EQ(h.receives(number), c.receiving.contains(number)) << c.name << number;
        // Both the canvas's paused state and the player's follow from whether the receiving list
        // is empty.
        EXPECT_EQ(h.canvas.isVideoPaused(), c.receiving.isEmpty()) << c.name;
        EXPECT_EQ(h.player().paused, c.receiving.isEmpty()) << c.name;
        EXPECT_TRUE(h.player().playing) << c.name; // paused, never stopped
        EXPECT_EQ(h.windows.visibleWindows().size(), 2) << c.name;
    }
}

// Each visibility event changes frame routing per window, but the decoder pauses only once, when
// the last display stops receiving. It resumes once, when any display receives again.
TEST(DesktopCanvas, CoveringOneDisplayThenBothPausesTheDecoderOnceAndUncoveringResumes) {
    VisibleCanvasHarness h;
    h.canvas.show(CanvasHarness::video("v.mov"));
    const auto made = h.windows.windows;
    ASSERT_EQ(made.size(), 2);

    h.visibility.setCovered({1u});
    EXPECT_FALSE(made[0]->receivesFrames);
    EXPECT_TRUE(made[1]->receivesFrames);
    EXPECT_EQ(h.player().pauseCount, 0);

    h.visibility.setCovered({1u, 2u});
    EXPECT_FALSE(made[1]->receivesFrames);
    EXPECT_EQ(h.player().pauseCount, 1);
    h.visibility.setLocked(true); // already paused: nothing more
    EXPECT_EQ(h.player().pauseCount, 1);

    h.visibility.setLocked(false);
    h.visibility.setCovered({});
    EXPECT_TRUE(made[0]->receivesFrames);
    EXPECT_TRUE(made[1]->receivesFrames);
    EXPECT_EQ(h.player().resumeCount, 1);
    EXPECT_FALSE(h.player().paused);
    // The same windows and player throughout, each told only of its changes.
    EXPECT_EQ(h.windows.windows.size(), 2);
    EXPECT_EQ(h.windows.players.size(), 1);
    EXPECT_EQ(made[0]->receivesFramesCalls, 2);
    EXPECT_EQ(made[1]->receivesFramesCalls, 2);

    // Changing the settings takes effect at once.
    h.visibility.setOnBattery(true);
    EXPECT_TRUE(h.player().paused);
    // Turning battery pausing off while still on battery resumes the player at once, with both
    // displays receiving again.
    h.canvas.setVideoPausing({true, false});
    EXPECT_FALSE(h.player().paused);
    EXPECT_EQ(h.canvas.displaysReceivingFrames(), (QList<quint32>{1u, 2u}));
}

// Display 2's number is already covered before that display exists. So it gets no frames when
// added, and a video shown with every display covered starts paused. Uncovering display 2 both
// routes frames to it and resumes the player.
TEST(DesktopCanvas, ADisplayAddedWhileCoveredGetsNoFramesAndAVideoShownWhileCoveredStartsPaused) {
    VisibleCanvasHarness h;
    h.screens.displays = {twoDisplays()[0]};
    h.visibility.covered = {1u, 2u};
    h.canvas.show(CanvasHarness::video("v.mov"));
    EXPECT_TRUE(h.player().paused);

    h.screens.setDisplays(twoDisplays());
    EXPECT_FALSE(h.receives(2u));
    EXPECT_TRUE(h.player().paused);

    h.visibility.setCovered({1u});
    EXPECT_TRUE(h.receives(2u));
    EXPECT_FALSE(h.player().paused);

    // A new video starts afresh: its player is not paused by what the old one was told.
    h.visibility.setCovered({});
    h.canvas.show(CanvasHarness::video("w.mov"));
    EXPECT_EQ(h.windows.players.size(), 2);
    EXPECT_EQ(h.player().pauseCount, 0);
    // The previous video's player is destroyed when the new one replaces it.
    EXPECT_TRUE(h.windows.players[0]->destroyed);
}

// Image windows never get receivesFrames calls and no player is made. Covering or locking
// therefore changes nothing, and isVideoPaused stays false.
TEST(DesktopCanvas, ImageDesktopsIgnoreVisibility) {
    VisibleCanvasHarness h;
    h.canvas.show(CanvasHarness::image("a.png"));
    h.images.finish(0, FakeImageLoader::solidImage(Qt::green));
    h.visibility.setCovered({1u, 2u});
    h.visibility.setLocked(true);
    EXPECT_EQ(h.windows.visibleWindows().size(), 2);
    for (const auto& window : h.windows.windows)
        EXPECT_EQ(window->receivesFramesCalls, 0);
    EXPECT_TRUE(h.windows.players.isEmpty());
    EXPECT_FALSE(h.canvas.isVideoPaused());
}
