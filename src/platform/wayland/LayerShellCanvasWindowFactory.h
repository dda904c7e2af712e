#pragma once

#include "platform/CanvasWindows.h"

#include <QImage>
#include <functional>
#include <memory>

class QScreen;

namespace plindo::qt {
class FrameLog;
class QtScreens;
} // namespace plindo::qt

namespace plindo::wayland {

class LayerShell;

// Makes the desktop canvas's windows on a compositor with wlroots' layer shell (sway, Hyprland,
// river, labwc, Wayfire...): one background-layer surface per display, drawing the picture or the
// movie as the X11 canvas does (the same windows and the same looping players: one decoder for
// every display). `shown` hears of every picture the canvas is about to draw, every movie it is
// about to play, and every surface that came on screen, so that the compositor's own background
// can follow. Main thread only.
class LayerShellCanvasWindowFactory : public CanvasWindowFactory {
public:
    struct Shown {
        std::function<void(const QImage&)> picture;
        std::function<void(const QUrl&)> movie;
        std::function<void()> surface;
    };

    LayerShellCanvasWindowFactory(const qt::QtScreens& screens, Shown shown = {});
    ~LayerShellCanvasWindowFactory() override;

    // Whether the compositor offers the layer shell; without it no window is ever shown.
    bool isAvailable() const;

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    // `player` must come from this factory's `createVideoPlayer`; any other shows black.
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;

private:
    QScreen* screenFor(const Display& display) const;

    const qt::QtScreens& screens_;
    Shown shown_;
    std::unique_ptr<LayerShell> shell_;
    std::unique_ptr<qt::FrameLog> log_;
};

} // namespace plindo::wayland
