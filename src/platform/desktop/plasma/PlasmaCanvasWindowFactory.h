#pragma once

#include "platform/CanvasWindows.h"
#include "platform/desktop/NoCanvasWindowFactory.h"
#include "platform/desktop/plasma/PlasmaDesktops.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace plindo::desktop {

// The desktop canvas on KDE Plasma, which draws its own desktop (wallpaper, icons and widgets in
// one window per screen): instead of windows of its own, Plindo sets the desktop choice on Plasma's
// desktop containments. A picture goes to Plasma's image plugin, filling each screen by the cover
// rule; a movie goes to Plindo's wallpaper plugin, which plays it muted and looping inside
// plasmashell and pauses it where Plasma says nobody sees it.
//
// The canvas hands over a decoded picture, so it is saved as a PNG in `folder` (named after its
// pixels, the older ones removed) and that file is what the containments show: every format Plindo
// reads works, turned upright, whatever Plasma's own readers know. Every containment gets the same
// choice, as the canvas shows one choice on every display. The "windows" stand for the displays
// the canvas covers; removing them leaves the containments as they are, so the desktop keeps the
// desktop choice after Plindo quits, as other hosts leave the desktop picture in place. Failures
// (plasmashell gone, a script error) are logged once each, since the canvas has no way to report
// them. Main thread.
class PlasmaCanvasWindowFactory : public CanvasWindowFactory {
public:
    // `posterFor` gives the still to show while a movie loads, making it when there is none yet
    // (an empty URL for none); `ensureVideoPlugin` makes sure Plasma loads Plindo's movie
    // wallpaper before one is shown.
    PlasmaCanvasWindowFactory(PlasmaDesktops& desktops, QString folder,
                              std::function<QCoro::Task<QUrl>(QUrl movie)> posterFor,
                              std::function<Result<void>()> ensureVideoPlugin);

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;

    // The PNG a picture is saved as, or an error when it cannot be written.
    Result<QString> savedPicture(const QImage& image);

private:
    // Shows `movie` with its poster: at once when the poster is at hand; otherwise the movie goes
    // on now and the poster follows once made, unless something else was shown meanwhile.
    QCoro::Task<void> showMovie(QUrl movie);
    void show(const PlasmaWallpaper& wallpaper);
    void report(const Result<void>& result);

    PlasmaDesktops& desktops_;
    // The displays' places in the canvas: windows that never reach the screen, since the
    // containments behind them draw.
    NoCanvasWindowFactory displays_;
    QString folder_;
    std::function<QCoro::Task<QUrl>(QUrl)> posterFor_;
    std::function<Result<void>()> ensureVideoPlugin_;
    QString lastError_;
    // Counts what was shown, so that a poster made late never brings back a movie replaced
    // meanwhile; held weakly by the poster's wait, which ends quietly once the factory is gone.
    std::shared_ptr<quint64> shows_ = std::make_shared<quint64>(0);
};

} // namespace plindo::desktop
