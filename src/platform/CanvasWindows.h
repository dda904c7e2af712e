#pragma once

#include "platform/Result.h"
#include "platform/Screens.h"

#include <QImage>
#include <QRectF>
#include <QUrl>
#include <memory>

namespace plindo {

// One video, decoded once and shown by every canvas window made for it. It plays muted and loops
// without a visible gap until it is stopped or destroyed.
class CanvasVideoPlayer {
public:
    virtual ~CanvasVideoPlayer() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    // While paused the player neither decodes nor keeps a timer; `resume` goes on with the frame
    // after the last one shown, at once. Both may come before `play` and repeat harmlessly.
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// A borderless window at desktop level that covers one display: below every other window, on every
// workspace, ignoring the mouse, left out of task lists and window cycling, black where it draws
// nothing. Its window identifier is "PlindoCanvas". Destroying it removes it from the screen.
class CanvasWindow {
public:
    virtual ~CanvasWindow() = default;
    virtual QRectF frame() const = 0;
    // Moves and resizes the window; the content is kept.
    virtual void setFrame(const QRectF& frame) = 0;
    // Shows the window (above the system wallpaper, below everything else), whatever app is active.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Whether a video window follows its player's frames (all windows do when made). One that
    // stops keeps its last frame and draws nothing new; when it starts again it shows the
    // player's current frame at once. An image window ignores it.
    virtual void setReceivesFrames(bool receives) = 0;
};

// Makes the desktop canvas's windows. The host makes real windows; tests record what was made.
class CanvasWindowFactory {
public:
    virtual ~CanvasWindowFactory() = default;

    // A window for `display` that draws `image` by the cover rule (scaled to fill, centred, cropped
    // on one axis; black when the image is null or empty).
    virtual std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                            const QImage& image) = 0;
    // A window for `display` that shows `player`'s frames by the same cover rule.
    virtual std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                            CanvasVideoPlayer& player) = 0;
    // A muted, looping player for the video at `url`; it does not start until `play()`.
    virtual std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) = 0;

    // Where the session draws its own desktop and the factory hands the choice over to it (KDE
    // Plasma), that can fail, and an apply must not change the lock side then. An apply calls
    // `handOver` with the desktop choice (`video` for a movie) before it changes the lock side:
    // the factory gives it to the session now, or changes nothing and says why it can't. When
    // the lock side then fails, `takeBack` puts back what the session showed before. The windows
    // made afterwards show the same choice as usual. A factory whose windows draw the
    // desktop themselves has nothing to hand over.
    virtual Result<void> handOver(const QUrl& url, bool video) {
        (void)url;
        (void)video;
        return Result<void>::success();
    }
    virtual void takeBack() {}

    // Whether the session keeps showing the desktop choice it was handed once the windows are
    // gone. Where it does, the desktop needs no picture handed back at quit, and the system
    // wallpaper (there the lock screen's own picture) is left as it is.
    virtual bool keepsDesktopChoice() const { return false; }
};

} // namespace plindo
