/*
 * Creates host canvas windows on the Qt screen matching each display, and creates video players.
 * Players and video windows share one frame log taken from the environment and held by this
 * factory.
 */
#include "platform/host/HostCanvasWindowFactory.h"

#include "platform/host/HostCanvasWindow.h"
#include "platform/host/HostFrameLog.h"
#include "platform/host/HostScreens.h"
#include "platform/host/HostVideoPlayer.h"

#include <QGuiApplication>
#include <QScreen>

namespace plindo::host {

HostCanvasWindowFactory::HostCanvasWindowFactory(const HostScreens* screens)
    : screens_(screens), log_(HostFrameLog::fromEnvironment()) {}

HostCanvasWindowFactory::~HostCanvasWindowFactory() = default;

// Looks by display number first, then for a screen whose geometry equals the display's frame
// exactly, then falls back to the primary screen. For example, an unnumbered display at (0, 0,
// 1920×1080) lands on the screen with that geometry.
QScreen* HostCanvasWindowFactory::screenFor(const Display& display) const {
    const QList<QScreen*> all = QGuiApplication::screens();
    if (screens_ && display.number) {
        for (QScreen* screen : all) {
            if (screens_->numberOf(screen) == display.number)
                return screen;
        }
    }
    for (QScreen* screen : all) {
        if (QRectF(screen->geometry()) == display.frame)
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

std::unique_ptr<CanvasWindow> HostCanvasWindowFactory::createImageWindow(const Display& display,
                                                                         const QImage& image) {
    return std::make_unique<HostCanvasWindow>(screenFor(display), display.frame, image);
}

std::unique_ptr<CanvasWindow>
HostCanvasWindowFactory::createVideoWindow(const Display& display, CanvasVideoPlayer& player) {
    // A player of another type casts to null, which gives a window with no player. Unnumbered
    // displays log as 0.
    auto window = std::make_unique<HostCanvasWindow>(screenFor(display), display.frame,
                                                     dynamic_cast<HostVideoPlayer*>(&player));
    window->setFrameLog(log_.get(), display.number.value_or(0));
    return window;
}

std::unique_ptr<CanvasVideoPlayer> HostCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    auto player = std::make_unique<HostVideoPlayer>(url);
    player->setFrameLog(log_.get());
    return player;
}

} // namespace plindo::host
