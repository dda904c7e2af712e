#pragma once

#include "platform/CanvasWindows.h"

#include <memory>

class QScreen;

namespace plindo::qt {

class FrameLog;
class QtScreens;

// Makes the desktop canvas's real windows and its FFmpeg-backed looping video players. Windows go
// to the Qt screen that `screens` numbers as the display (by frame when not given or not found).
// When PLINDO_FRAME_LOG names a file, the players and windows record their frames there. Main
// thread only.
class QtCanvasWindowFactory : public CanvasWindowFactory {
public:
    explicit QtCanvasWindowFactory(const QtScreens* screens = nullptr);
    ~QtCanvasWindowFactory() override;

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    // `player` must come from this factory's `createVideoPlayer`; any other shows black.
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;

private:
    QScreen* screenFor(const Display& display) const;

    const QtScreens* screens_;
    std::unique_ptr<FrameLog> log_;
};

} // namespace plindo::qt
