/*
 * Checks that GnomeCanvasWindowFactory tells GnomeShellService what the canvas shows only while at
 * least one of its windows is ordered front, and withdraws it once none is. The factory asks its
 * choice callback for what to announce, so a test changes Fixture::shown to steer what takeBack
 * restores. A video hand-over is announced at once, but only while a window is shown.
 */
#include "platform/gnome/GnomeCanvasWindowFactory.h"

#include "platform/gnome/GnomeShellService.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::gnome;

namespace {

const QUrl desk = QUrl::fromLocalFile("/Pictures/Desk.png");
const QUrl movie = QUrl::fromLocalFile("/Movies/Sea.mov");
const QUrl other = QUrl::fromLocalFile("/Pictures/Other.png");

struct Fixture {
    // Never connected: what is announced is read from the service itself.
    GnomeShellService service{QDBusConnection(QStringLiteral("plindo-none"))};
    GnomeCanvasWindowFactory::Choice shown{desk, false};
    // The lambda reads shown on each call, so changing it later changes what the factory
    // announces.
    GnomeCanvasWindowFactory factory{service, [this] { return shown; }};
    Display display{1, QRectF(0, 0, 1280, 720)};
};

TEST(GnomeCanvasWindowFactory, AnnouncesWhatTheCanvasShowsWhileAWindowIsShown) {
    Fixture f;
    QSignalSpy changes(&f.service, &GnomeShellService::DesktopChanged);
    auto first = f.factory.createImageWindow(f.display, QImage());
    auto second = f.factory.createImageWindow(Display{2, QRectF(1280, 0, 1024, 768)}, QImage());
    EXPECT_TRUE(f.service.desktop().isEmpty()) << "nothing before a window is shown";

    first->orderFront();
    second->orderFront();
    EXPECT_EQ(f.service.desktop(), desk);
    EXPECT_FALSE(f.service.desktopIsVideo());
    first->orderOut();
    EXPECT_EQ(f.service.desktop(), desk) << "one window is still shown";
    second.reset();
    EXPECT_TRUE(f.service.desktop().isEmpty()) << "withdrawn once no window is shown";
    // One change when the first window came front and one when the last went away; the second
    // window coming front and the first going out add none.
    EXPECT_EQ(changes.count(), 2);
}

TEST(GnomeCanvasWindowFactory, AHandOverIsAnnouncedAtOnceAndATakeBackRestoresTheShownChoice) {
    Fixture f;
    CanvasWindowFactory& windows = f.factory;
    auto player = windows.createVideoPlayer(movie);
    auto window = windows.createVideoWindow(f.display, *player);
    // Before any window is front, the hand-over still reports success but nothing is announced.
    ASSERT_TRUE(windows.handOver(movie, true)) << "a hand-over never fails";
    EXPECT_TRUE(f.service.desktop().isEmpty()) << "not before the canvas shows a window";

    window->orderFront();
    ASSERT_TRUE(windows.handOver(movie, true));
    EXPECT_EQ(f.service.desktop(), movie);
    EXPECT_TRUE(f.service.desktopIsVideo());
    f.shown = {other, false};
    windows.takeBack();
    EXPECT_EQ(f.service.desktop(), other);
    EXPECT_FALSE(f.service.desktopIsVideo());
}

TEST(GnomeCanvasWindowFactory, AWindowThatOutlivesTheFactoryEndsQuietly) {
    Fixture f;
    auto factory = std::make_unique<GnomeCanvasWindowFactory>(f.service, [] {
        return GnomeCanvasWindowFactory::Choice{desk, false};
    });
    auto window = factory->createImageWindow(f.display, QImage());
    window->orderFront();
    // Destroying the factory before its window must not crash when the window ends, and the
    // announcement made while it was front stays on the service.
    factory.reset();
    window.reset();
    EXPECT_EQ(f.service.desktop(), desk);
}

} // namespace
