/*
 * Checks the host canvas window made by HostCanvasWindowFactory. It first checks the window's
 * object name, flags, frame and visibility, then checks what the window paints by grabbing its
 * pixels back from its screen. Each display built by displayAt has number 1, and only the frame
 * changes between tests. The paint tests wait until a frame has been painted, or until the window
 * is exposed, before grabbing, since an earlier grab need not show the window's drawing.
 */
#include "platform/host/HostCanvasWindow.h"

#include "platform/host/HostCanvasWindowFactory.h"
#include "support/Await.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;
using plindo::test::waitUntil;

namespace {

// Reads pixels through the screen's grabWindow rather than from the window's own buffer, so the
// test sees what the screen shows for that window.
QImage grab(const HostCanvasWindow& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

plindo::Display displayAt(QRectF frame) {
    return plindo::Display{1, frame, 1.0};
}

TEST(HostCanvasWindowTest, isAnInputlessFramelessDesktopWindowCoveringTheDisplay) {
    HostCanvasWindowFactory factory;
    const QRectF frame(0, 0, 640, 360);
    auto window = factory.createImageWindow(displayAt(frame), QImage());
    // The factory returns the platform-neutral window interface. The cast reaches the Qt window
    // for its flags and visibility, and the ASSERT stops the test before a null dereference if the
    // factory made some other kind of window.
    auto* qt = dynamic_cast<HostCanvasWindow*>(window.get());
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->objectName(), "PlindoCanvas");
    for (Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus}) {
        // Streaming the flag names which hint is missing when one is not set.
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
    HostCanvasWindowFactory factory;
    auto window = factory.createImageWindow(displayAt(QRectF(0, 0, 1920, 1080)), image);
    auto* qt = dynamic_cast<HostCanvasWindow*>(window.get());
    window->orderFront();
    // paintedImages counts finished paints, so the grab below is taken only after the image has
    // been drawn at least once.
    ASSERT_TRUE(waitUntil([&] { return qt->paintedImages() > 0; }));

    const QImage shot = grab(*qt);
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    // The probes sit two pixels in from each corner and ten pixels either side of the boundary at
    // 960. A fit rule instead of cover would scale by 1.92 and leave black bands 60 pixels tall at
    // the top and bottom, so the corner probes at y = 2 and y = 1077 would fail.
    const struct {
        QPoint at;
        QColor color;
    } probes[] = {
        {{2, 2}, Qt::red},      {{950, 540}, Qt::red}, {{2, 1077}, Qt::red},
        {{970, 540}, Qt::blue}, {{1917, 2}, Qt::blue}, {{1917, 1077}, Qt::blue},
    };
    // QColor::name gives #rrggbb without alpha, so only the colour itself is compared.
    for (const auto& p : probes)
        EXPECT_EQ(shot.pixelColor(p.at).name(), p.color.name()) << p.at.x() << "," << p.at.y();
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
    HostCanvasWindowFactory factory;
    for (const auto& c : cases) {
        auto window = factory.createImageWindow(displayAt(QRectF(0, 0, 320, 200)), c.image);
        auto* qt = dynamic_cast<HostCanvasWindow*>(window.get());
        window->orderFront();
        // Waits for exposure rather than for a painted image, then processEvents runs pending
        // events so the first paint lands before the grab.
        ASSERT_TRUE(waitUntil([&] { return qt->isExposed(); })) << c.name;
        QCoreApplication::processEvents();
        const QImage shot = grab(*qt);
        // Probes a corner, the centre and the opposite corner of the 320 × 200 frame.
        for (QPoint p : {QPoint(1, 1), QPoint(160, 100), QPoint(318, 198)})
            EXPECT_EQ(shot.pixelColor(p).name(), QColor(Qt::black).name()) << c.name;
    }
}

} // namespace
