#pragma once

#include "platform/CanvasWindows.h"

class QScreen;

namespace plindo::host {

class HostScreens;

// Makes the desktop canvas's real windows and its FFmpeg-backed looping video players. Windows go
// to the Qt screen that `screens` numbers as the display (by frame when not given or not found).
// Main thread only.
class HostCanvasWindowFactory : public CanvasWindowFactory {
public:
    explicit HostCanvasWindowFactory(const HostScreens* screens = nullptr);

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    // `player` must come from this factory's `createVideoPlayer`; any other shows black.
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;

private:
    QScreen* screenFor(const Display& display) const;

    const HostScreens* screens_;
};

} // namespace plindo::host
