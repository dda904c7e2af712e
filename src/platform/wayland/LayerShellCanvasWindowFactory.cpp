/*
 * Makes layer-shell canvas windows whose Qt windows are built by stored closures, so each map
 * makes a fresh one. All of them share the one layer shell bound when the factory is made, and the
 * frame log read from the environment. The `shown` hooks hear of pictures and movies before any
 * window exists, and of surfaces as they come on screen.
 */
#include "platform/wayland/LayerShellCanvasWindowFactory.h"

#include "platform/qt/FrameLog.h"
#include "platform/qt/QtCanvasWindow.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtVideoPlayer.h"
#include "platform/wayland/LayerShell.h"
#include "platform/wayland/LayerShellCanvasWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace plindo::wayland {

LayerShellCanvasWindowFactory::LayerShellCanvasWindowFactory(const qt::QtScreens& screens,
                                                             Shown shown)
    : screens_(screens), shown_(std::move(shown)), shell_(std::make_unique<LayerShell>()),
      log_(qt::FrameLog::fromEnvironment()) {}

LayerShellCanvasWindowFactory::~LayerShellCanvasWindowFactory() = default;

bool LayerShellCanvasWindowFactory::isAvailable() const {
    return shell_->isActive();
}

QScreen* LayerShellCanvasWindowFactory::screenFor(const Display& display) const {
    // A display is matched by number first, then by a screen geometry equal to its frame; no match
    // gives null, and a window with a null screen never maps.
    for (QScreen* screen : QGuiApplication::screens())
        if (display.number && screens_.numberOf(screen) == display.number)
            return screen;
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()) == display.frame)
            return screen;
    return nullptr;
}

std::unique_ptr<CanvasWindow>
LayerShellCanvasWindowFactory::createImageWindow(const Display& display, const QImage& image) {
    if (shown_.picture)
        shown_.picture(image);
    QScreen* screen = screenFor(display);
    return std::make_unique<LayerShellCanvasWindow>(
        *shell_, screen, display.frame,
        [screen, frame = display.frame, image] {
            return std::make_unique<qt::QtCanvasWindow>(screen, frame, image);
        },
        shown_.surface);
}

std::unique_ptr<CanvasWindow>
LayerShellCanvasWindowFactory::createVideoWindow(const Display& display,
                                                 CanvasVideoPlayer& player) {
    QScreen* screen = screenFor(display);
    // A QPointer: once the player is destroyed, later maps get a null player instead of a dangling
    // one; a player that is not a QtVideoPlayer also gives null.
    QPointer<qt::QtVideoPlayer> video = dynamic_cast<qt::QtVideoPlayer*>(&player);
    return std::make_unique<LayerShellCanvasWindow>(
        *shell_, screen, display.frame,
        [screen, frame = display.frame, video, log = log_.get(),
         number = display.number.value_or(0)] {
            auto window = std::make_unique<qt::QtCanvasWindow>(screen, frame, video.data());
            window->setFrameLog(log, number);
            return window;
        },
        shown_.surface);
}

std::unique_ptr<CanvasVideoPlayer>
LayerShellCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    if (shown_.movie)
        shown_.movie(url);
    auto player = std::make_unique<qt::QtVideoPlayer>(url);
    player->setFrameLog(log_.get());
    return player;
}

} // namespace plindo::wayland
