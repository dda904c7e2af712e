/*
 * Builds canvas windows and video players. Each window goes on a Qt screen chosen by screenFor,
 * and every player and video window gets the frame log read once from the environment. The factory
 * owns that log, while players and windows get only a raw pointer to it.
 */
#include "platform/qt/QtCanvasWindowFactory.h"

#include "platform/qt/FrameLog.h"
#include "platform/qt/QtCanvasWindow.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtVideoPlayer.h"

#include <QGuiApplication>
#include <QScreen>

namespace plindo::qt {

QtCanvasWindowFactory::QtCanvasWindowFactory(const QtScreens* screens)
    : screens_(screens), log_(FrameLog::fromEnvironment()) {}

QtCanvasWindowFactory::~QtCanvasWindowFactory() = default;

// Tries the display number through screens_ first, then an exact frame match among Qt's screens,
// then the primary screen. With no number or no screens_, only the last two steps apply.
QScreen* QtCanvasWindowFactory::screenFor(const Display& display) const {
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

std::unique_ptr<CanvasWindow> QtCanvasWindowFactory::createImageWindow(const Display& display,
                                                                       const QImage& image) {
    return std::make_unique<QtCanvasWindow>(screenFor(display), display.frame, image);
}

std::unique_ptr<CanvasWindow> QtCanvasWindowFactory::createVideoWindow(const Display& display,
                                                                       CanvasVideoPlayer& player) {
    auto window = std::make_unique<QtCanvasWindow>(screenFor(display), display.frame,
                                                   dynamic_cast<QtVideoPlayer*>(&player));
    // A display with no number is logged as display 0.
    window->setFrameLog(log_.get(), display.number.value_or(0));
    return window;
}

std::unique_ptr<CanvasVideoPlayer> QtCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    auto player = std::make_unique<QtVideoPlayer>(url);
    player->setFrameLog(log_.get());
    return player;
}

} // namespace plindo::qt
