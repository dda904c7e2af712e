#include "platform/qt/QtCanvasWindow.h"

#include "platform/qt/QtCanvasWindowFactory.h"
#include "platform/qt/QtVideoPlayer.h"
#include "support/Await.h"
#include "support/TestPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::qt;
using plindo::test::waitUntil;

namespace {

QImage grab(const QtCanvasWindow& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

plindo::Display displayAt(QRectF frame) {
    return plindo::Display{1, frame, 1.0};
}

// Checks a 1920 × 1080 shot of a picture, red on its left half and blue on its right, drawn by the
// cover rule: red up to x = `redTo`, blue from x = `blueFrom`, and no corner black (each channel
// within `tolerance` of the colour).
void expectRedThenBlue(const QImage& shot, int redTo, int blueFrom, int tolerance) {
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    const struct {
        QPoint at;
        QColor color;
    } probes[] = {
        {{2, 2}, Qt::red},           {{redTo, 540}, Qt::red}, {{2, 1077}, Qt::red},
        {{blueFrom, 540}, Qt::blue}, {{1917, 2}, Qt::blue},   {{1917, 1077}, Qt::blue},
    };
    for (const auto& p : probes) {
        const QColor got = shot.pixelColor(p.at);
        EXPECT_TRUE(test::closeTo(got, p.color, tolerance))
            << p.at.x() << "," << p.at.y() << ": " << got.name().toStdString();
    }
}

TEST(HostCanvasWindowTest, isAnInputlessFramelessDesktopWindowCoveringTheDisplay) {
    QtCanvasWindowFactory factory;
    const QRectF frame(0, 0, 640, 360);
    auto window = factory.createImageWindow(displayAt(frame), QImage());
    auto* qt = dynamic_cast<QtCanvasWindow*>(window.get());
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->objectName(), "PlindoCanvas");
    for (Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus}) {
        EXPECT_TRUE(qt->flags().testFlag(flag)) << flag;
    }
    EXPECT_EQ(window->frame(), frame);

    window->setFrame(QRectF(0, 0, 800, 600));
    EXPECT_EQ(window->frame(), QRectF(0, 0, 800, 600));
    window->orderFront();
    EXPECT_TRUE(qt->isVisible());
    window->orderOut();
    EXPECT_FALSE(qt->isVisible());
}

TEST(HostCanvasWindowTest, drawsTheImageByTheCoverRule) {
    // 1000 × 500, left half red, right half blue, on 1920 × 1080: scale 2.16, drawn from x = -120,
    // so the colour boundary lands at x = 960 and nothing black shows.
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 500, 500, Qt::red);
    QtCanvasWindowFactory factory;
    auto window = factory.createImageWindow(displayAt(QRectF(0, 0, 1920, 1080)), image);
    auto* qt = dynamic_cast<QtCanvasWindow*>(window.get());
    window->orderFront();
    ASSERT_TRUE(waitUntil([&] { return qt->paintedImages() > 0; }));

    expectRedThenBlue(grab(*qt), 950, 970, 0);
}

TEST(HostCanvasWindowTest, blackWhereNothingOpaqueIsDrawn) {
    QImage transparent(100, 100, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"null", QImage()},
        {"zero-size", QImage(0, 0, QImage::Format_RGB32)},
        {"transparent", transparent},
    };
    QtCanvasWindowFactory factory;
    for (const auto& c : cases) {
        auto window = factory.createImageWindow(displayAt(QRectF(0, 0, 320, 200)), c.image);
        auto* qt = dynamic_cast<QtCanvasWindow*>(window.get());
        window->orderFront();
        ASSERT_TRUE(waitUntil([&] { return qt->isExposed(); })) << c.name;
        QCoreApplication::processEvents();
        const QImage shot = grab(*qt);
        for (QPoint p : {QPoint(1, 1), QPoint(160, 100), QPoint(318, 198)})
            EXPECT_EQ(shot.pixelColor(p).name(), QColor(Qt::black).name()) << c.name;
    }
}

TEST(HostCanvasWindowTest, videoFramesAreConvertedOncePerSizeAndPaintedOnlyWhenNew) {
    // Frames are handed to the player by hand, one at a time, so nothing depends on timing.
    const struct {
        const char* name;
        std::vector<QRectF> displays;
        int covered; // windows, from the last, that stop receiving frames
        int conversionsPerFrame;
    } cases[] = {
        {"two displays of one size", {{0, 0, 640, 360}, {640, 0, 640, 360}}, 0, 1},
        {"two sizes", {{0, 0, 640, 360}, {640, 0, 320, 240}}, 0, 2},
        {"one of two sizes covered", {{0, 0, 640, 360}, {640, 0, 320, 240}}, 1, 1},
    };
    for (const auto& c : cases) {
        QtVideoPlayer player{QUrl()};
        QtCanvasWindowFactory factory;
        std::vector<std::unique_ptr<CanvasWindow>> windows;
        std::vector<QtCanvasWindow*> shown;
        for (const QRectF& frame : c.displays) {
            windows.push_back(factory.createVideoWindow(displayAt(frame), player));
            windows.back()->orderFront();
            shown.push_back(dynamic_cast<QtCanvasWindow*>(windows.back().get()));
        }
        // Covered once on screen, as a display is when a window goes full-screen over it.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(shown.begin(), shown.end(), [](auto* w) { return w->isExposed(); });
        })) << c.name;
        QCoreApplication::processEvents();
        for (int i = 0; i < c.covered; ++i)
            windows[windows.size() - 1 - i]->setReceivesFrames(false);
        const size_t seen = shown.size() - size_t(c.covered);
        auto allShow = [&](int frames) {
            return waitUntil([&] {
                for (size_t i = 0; i < seen; ++i) {
                    if (shown[i]->shownFrames() < frames)
                        return false;
                }
                return true;
            });
        };

        for (int frame = 1; frame <= 2; ++frame) {
            player.showFrame(test::twoColourPicture(QSize(320, 180), Qt::red, Qt::blue),
                             QtVideoPlayer::Stamp{frame * 33333, 0});
            ASSERT_TRUE(allShow(frame)) << c.name;
            EXPECT_EQ(player.conversions(), frame * c.conversionsPerFrame) << c.name;

            // The same frame announced again, or a window told again to receive, paints nothing.
            std::vector<int> painted;
            for (QtCanvasWindow* window : shown)
                painted.push_back(window->paintedImages());
            emit player.frameChanged();
            for (size_t i = 0; i < seen; ++i)
                windows[i]->setReceivesFrames(true);
            QCoreApplication::processEvents();
            EXPECT_FALSE(waitUntil(
                [&] {
                    for (size_t i = 0; i < shown.size(); ++i) {
                        if (shown[i]->paintedImages() != painted[i])
                            return true;
                    }
                    return false;
                },
                200))
                << c.name << ": a repaint without a new frame";
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(shown[i]->shownFrames(), i < seen ? frame : 0) << c.name << " " << i;
            EXPECT_EQ(player.conversions(), frame * c.conversionsPerFrame) << c.name;
        }
    }
}

TEST(HostCanvasWindowTest, drawsVideoFramesByTheCoverRule) {
    // A 1000 × 500 frame, left half red, right half blue, on 1920 × 1080: as with a still image,
    // the boundary lands at x = 960 and nothing black shows.
    QtVideoPlayer player{QUrl()};
    QtCanvasWindowFactory factory;
    auto window = factory.createVideoWindow(displayAt(QRectF(0, 0, 1920, 1080)), player);
    auto* qt = dynamic_cast<QtCanvasWindow*>(window.get());
    window->orderFront();
    player.showFrame(test::twoColourPicture(QSize(1000, 500), Qt::red, Qt::blue),
                     QtVideoPlayer::Stamp{0, 0});
    ASSERT_TRUE(waitUntil([&] { return qt->shownFrames() > 0; }));

    // Converted from limited-range colours: each channel within a few levels.
    expectRedThenBlue(grab(*qt), 940, 980, 8);
}

} // namespace
