#pragma once

#include "platform/CanvasWindows.h"
#include "platform/desktop/NoCanvasWindowFactory.h"
#include "platform/desktop/SavedPictures.h"
#include "platform/desktop/SessionDesktopPictures.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <functional>
#include <memory>

namespace plindo::desktop {

// The desktop canvas of a session whose lock screen keeps a picture of its own (the LightDM
// greeter's), so the desktop's own backdrop is free to carry the desktop choice. Each picture the
// canvas shows is saved as a PNG in `folder` and set as the backdrop of its display; under a movie
// the backdrop gets the movie's poster. Where the desktop window draws icons, a picture stops
// there: a window above it would hide the icons and the desktop's menu. Elsewhere, and for every
// movie, Plindo's own windows (`windows`) draw above the backdrop as on any other X11 desktop.
// When Plindo quits its windows go and the backdrop shows the desktop choice on its own.
//
// A backdrop someone else set since Plindo's first set is the person's new desktop choice, which
// `outsideChoice` reports to the system wallpaper's reads for the sweep's adoption. Main thread;
// `outsideChoice` and `notice` from any thread.
class BackdropCanvasWindowFactory : public CanvasWindowFactory {
public:
    struct Hooks {
        // The still to show while a movie plays (an empty URL for none).
        std::function<QCoro::Task<QUrl>(QUrl movie)> posterFor;
        // The program drawing the desktop's icons now, empty for none (DesktopIcons::drawer).
        std::function<QString()> iconsDrawer;
        // `notice` may have changed.
        std::function<void()> noticeChanged;
    };

    BackdropCanvasWindowFactory(SessionDesktopPictures& backdrop, const Screens& screens,
                                CanvasWindowFactory& windows, QString folder, Hooks hooks);

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override;
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override;
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override;
    Result<void> handOver(const QUrl& url, bool video) override;
    // The backdrop holds the desktop choice (or a movie's poster) once the windows are gone.
    bool keepsDesktopChoice() const override { return true; }

    // The picture someone else set as `display`'s backdrop since Plindo's first set there.
    std::optional<QUrl> outsideChoice(const Display& display) const;
    // Whether `file` is a picture this factory gave the backdrop (a saved picture, a poster).
    bool holds(const QUrl& file) const;
    // The status line's sentence while a movie desktop hides the desktop's icons, else empty.
    QString notice() const;

private:
    QCoro::Task<void> showPoster(QUrl movie);
    void setBackdrop(const QUrl& picture);
    void setBackdrop(const QUrl& picture, const Display& display);
    void setMovieShown(bool shown);

    SessionDesktopPictures& backdrop_;
    const Screens& screens_;
    CanvasWindowFactory& windows_;
    SavedPictures pictures_;
    Hooks hooks_;
    NoCanvasWindowFactory places_;
    bool movieShown_ = false;
    // Read by `outsideChoice` from any thread.
    mutable QMutex mutex_;
    bool handed_ = false;
    QUrl poster_;
    QString lastError_;
    // Counts the movies shown, so that a poster made late never lands under a newer choice; held
    // weakly by the poster's wait.
    std::shared_ptr<quint64> shows_ = std::make_shared<quint64>(0);
};

} // namespace plindo::desktop
