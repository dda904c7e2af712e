#pragma once

#include "platform/CanvasWindows.h"
#include "platform/desktop/NoCanvasWindowFactory.h"
#include "platform/plasma/KScreenLockerConfig.h"
#include "platform/plasma/PlasmaDesktops.h"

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
// choice, as the canvas shows one choice on every display, and a containment Plasma makes later
// for a screen added gets it too. The "windows" stand for the displays the canvas covers; removing
// them leaves the containments as they are, so the desktop keeps the desktop choice after Plindo
// quits, as other hosts leave the desktop picture in place.
//
// An apply hands the choice over first (`handOver`), so that whatever keeps Plasma from taking it
// (plasmashell away, a KDE config tool the lock side needs missing, a script plasmashell refuses,
// a movie that cannot play) is the apply's error before either side changed; a lock side that
// then fails has the containments put back (`takeBack`). The windows the canvas makes afterwards
// for the same choice find it in place. A failure there (plasmashell gone meanwhile) is logged
// once each, since the canvas has no way to report it. Main thread.
class PlasmaCanvasWindowFactory : public CanvasWindowFactory {
public:
    struct Hooks {
        // The still to show while a movie loads, making it when there is none yet (an empty URL
        // for none).
        std::function<QCoro::Task<QUrl>(QUrl movie)> posterFor;
        // Makes sure Plasma loads Plindo's movie wallpaper before a movie is shown.
        std::function<Result<void>()> ensureVideoPlugin;
        // Refuses, at a hand-over, a movie that wallpaper cannot play.
        std::function<Result<void>(const QUrl& movie)> checkMovie;
        // The picture at a file as the canvas will decode it, so that a handed-over picture is
        // the very one its windows show.
        std::function<Result<QImage>(const QUrl& picture)> decodePicture;
    };

    // `locker` is only asked whether the lock side can be written.
    PlasmaCanvasWindowFactory(PlasmaDesktops& desktops, KScreenLockerConfig& locker, QString folder,
                              Hooks hooks);

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;
    Result<void> handOver(const QUrl& url, bool video) override;
    void takeBack() override;
    bool keepsDesktopChoice() const override { return true; }

    // The PNG a picture is saved as, or an error when it cannot be written. Older pictures are
    // removed unless `keepOlder` (a hand-over that may be taken back).
    Result<QString> savedPicture(const QImage& image, bool keepOlder = false);

private:
    // Shows `movie` with its poster: at once when the poster is at hand; otherwise the movie goes
    // on now and the poster follows once made, unless something else was shown meanwhile.
    QCoro::Task<void> showMovie(QUrl movie);
    void show(const PlasmaWallpaper& wallpaper);
    // `place` as a display's window that, each time the canvas shows it, gives the desktop choice
    // to containments Plasma made since (a screen added).
    std::unique_ptr<CanvasWindow> containmentWindow(std::unique_ptr<CanvasWindow> place);
    void report(const Result<void>& result);

    PlasmaDesktops& desktops_;
    KScreenLockerConfig& locker_;
    // The displays' places in the canvas: windows that never reach the screen, since the
    // containments behind them draw.
    NoCanvasWindowFactory displays_;
    QString folder_;
    Hooks hooks_;
    QString lastError_;
    // Counts what was shown, so that a poster made late never brings back a movie replaced
    // meanwhile; held weakly by the poster's wait, which ends quietly once the factory is gone.
    std::shared_ptr<quint64> shows_ = std::make_shared<quint64>(0);
    // What the containments showed before the last hand-over, until it is taken back.
    std::optional<PlasmaDesktops::Snapshot> before_;
};

} // namespace plindo::desktop
