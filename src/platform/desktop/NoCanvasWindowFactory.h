#pragma once

#include "platform/CanvasWindows.h"

namespace plindo::desktop {

// The canvas of a session that cannot show a desktop layer: its windows never reach the screen,
// so nothing is ever drawn over the user's apps.
class NoCanvasWindowFactory : public CanvasWindowFactory {
public:
    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage&) override {
        return std::make_unique<Window>(display.frame);
    }
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer&) override {
        return std::make_unique<Window>(display.frame);
    }
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl&) override {
        return std::make_unique<Player>();
    }

private:
    class Window : public CanvasWindow {
    public:
        explicit Window(QRectF frame) : frame_(frame) {}
        QRectF frame() const override { return frame_; }
        void setFrame(const QRectF& frame) override { frame_ = frame; }
        void orderFront() override {}
        void orderOut() override {}
        void setReceivesFrames(bool) override {}

    private:
        QRectF frame_;
    };
    class Player : public CanvasVideoPlayer {
    public:
        void play() override {}
        void stop() override {}
        void pause() override {}
        void resume() override {}
    };
};

} // namespace plindo::desktop
