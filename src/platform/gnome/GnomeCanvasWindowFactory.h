#pragma once

#include "platform/CanvasWindows.h"
#include "platform/desktop/NoCanvasWindowFactory.h"

#include <QUrl>
#include <functional>
#include <memory>

namespace plindo::gnome {

class GnomeShellService;

// The canvas on GNOME Shell under Wayland, where only the Shell can draw below windows: the
// desktop choice goes to Plindo's Shell extension, whose renderer draws it. What the canvas shows
// (`shownChoice`, read each time a window comes on screen, and what an apply hands over) is
// announced while at least one of the canvas's "windows" is shown, and withdrawn (an empty choice)
// once none is, so a torn-down canvas leaves nothing drawn. The windows themselves never reach the
// screen. A hand-over never fails: without the extension the lock side is still applied and the
// session's notice says what is missing. Main thread.
class GnomeCanvasWindowFactory : public CanvasWindowFactory {
public:
    struct Choice {
        QUrl url;
        bool video = false;
    };
    GnomeCanvasWindowFactory(GnomeShellService& service, std::function<Choice()> shownChoice);
    ~GnomeCanvasWindowFactory() override;

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;
    Result<void> handOver(const QUrl& url, bool video) override;
    void takeBack() override;

private:
    class Window;
    struct Shown {
        int windows = 0;
    };
    std::unique_ptr<CanvasWindow> window(std::unique_ptr<CanvasWindow> place);
    void announce(const Choice& choice);

    GnomeShellService& service_;
    desktop::NoCanvasWindowFactory places_;
    // Shared with the windows, which may outlive the factory by a moment at quit.
    std::shared_ptr<Shown> shown_;
    std::function<Choice()> shownChoice_;
    // Windows announce only while the factory lives.
    std::shared_ptr<bool> alive_;
};

} // namespace plindo::gnome
