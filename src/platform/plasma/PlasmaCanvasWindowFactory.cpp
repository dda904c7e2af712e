#include "platform/plasma/PlasmaCanvasWindowFactory.h"

#include "platform/desktop/SavedPictures.h"

#include <algorithm>
#include <cstdio>

namespace plindo::desktop {

namespace {

const QString picturePrefix = QStringLiteral("desktop-");

// The movie plays in plasmashell, which pauses it itself; starting it is setting it.
class ContainmentPlayer : public CanvasVideoPlayer {
public:
    explicit ContainmentPlayer(std::function<void()> start) : start_(std::move(start)) {}
    void play() override { start_(); }
    void stop() override {}
    void pause() override {}
    void resume() override {}

private:
    std::function<void()> start_;
};

// A display's place in the canvas. The canvas shows its windows again at every sweep and when the
// screens change; a containment Plasma made since, with its default wallpaper, gets the desktop
// choice then (plasmashell makes it a moment after the screen appears).
class ContainmentWindow : public CanvasWindow {
public:
    ContainmentWindow(std::unique_ptr<CanvasWindow> place, std::function<void()> shown)
        : place_(std::move(place)), shown_(std::move(shown)) {}
    QRectF frame() const override { return place_->frame(); }
    void setFrame(const QRectF& frame) override { place_->setFrame(frame); }
    void orderFront() override {
        place_->orderFront();
        shown_();
    }
    void orderOut() override { place_->orderOut(); }
    void setReceivesFrames(bool receives) override { place_->setReceivesFrames(receives); }

private:
    std::unique_ptr<CanvasWindow> place_;
    std::function<void()> shown_;
};

} // namespace

PlasmaCanvasWindowFactory::PlasmaCanvasWindowFactory(PlasmaDesktops& desktops,
                                                     KScreenLockerConfig& locker, QString folder,
                                                     Hooks hooks)
    : desktops_(desktops), locker_(locker), folder_(std::move(folder)), hooks_(std::move(hooks)) {}

Result<QString> PlasmaCanvasWindowFactory::savedPicture(const QImage& image, bool keepOlder) {
    return SavedPictures(folder_, picturePrefix).save(image, keepOlder);
}

QCoro::Task<void> PlasmaCanvasWindowFactory::showMovie(QUrl movie) {
    const quint64 shown = ++*shows_;
    if (!hooks_.posterFor) {
        show(PlasmaWallpaper::video(movie));
        co_return;
    }
    const std::weak_ptr<quint64> shows = shows_;
    QCoro::Task<QUrl> poster = hooks_.posterFor(movie);
    // A poster is made from the movie's frames on the thread pool, which may take long for a
    // damaged file; the movie does not wait for it.
    const bool waiting = !poster.isReady();
    if (waiting)
        show(PlasmaWallpaper::video(movie));
    const QUrl still = co_await poster;
    const std::shared_ptr<quint64> now = shows.lock();
    if (!now || *now != shown || (waiting && still.isEmpty()))
        co_return;
    show(PlasmaWallpaper::video(movie, still));
}

void PlasmaCanvasWindowFactory::show(const PlasmaWallpaper& wallpaper) {
    if (wallpaper.plugin == PlasmaWallpaper::videoPlugin && hooks_.ensureVideoPlugin)
        if (const Result<void> plugin = hooks_.ensureVideoPlugin(); !plugin) {
            report(plugin);
            return;
        }
    report(desktops_.show(wallpaper));
}

Result<void> PlasmaCanvasWindowFactory::handOver(const QUrl& url, bool video) {
    before_.reset();
    // A poster still being made for an earlier movie must not bring that movie back.
    ++*shows_;
    // Nothing is written on either side while one of them could not follow.
    if (const QString away = desktops_.shell().problem(); !away.isEmpty())
        return Error::platform(away);
    if (const QString locker = locker_.problem(); !locker.isEmpty())
        return Error::platform(locker);
    PlasmaWallpaper wallpaper;
    if (video) {
        if (hooks_.checkMovie)
            if (Result<void> movie = hooks_.checkMovie(url); !movie)
                return movie;
        if (hooks_.ensureVideoPlugin)
            if (Result<void> plugin = hooks_.ensureVideoPlugin(); !plugin)
                return plugin;
        // The poster follows when the canvas plays the movie.
        wallpaper = PlasmaWallpaper::video(url);
    } else {
        const Result<QImage> image = hooks_.decodePicture
                                         ? hooks_.decodePicture(url)
                                         : Result<QImage>(QImage(url.toLocalFile()));
        if (!image || image->isNull())
            return Error::platform(
                QStringLiteral("Plindo can't read the desktop picture %1.").arg(url.toLocalFile()));
        const Result<QString> file = savedPicture(image.value(), true);
        if (!file)
            return file.error();
        wallpaper = PlasmaWallpaper::picture(QUrl::fromLocalFile(file.value()));
    }
    Result<PlasmaDesktops::Snapshot> before = desktops_.snapshot();
    if (!before)
        return before.error();
    // The movie playing already stays as it is, with its poster.
    const QList<PlasmaWallpaper>& each = before->each;
    if (video && !each.isEmpty() && std::all_of(each.cbegin(), each.cend(), [&](const auto& w) {
            return w == each.first() && w.plugin == wallpaper.plugin && w.movie == wallpaper.movie;
        }))
        wallpaper = each.first();
    if (Result<void> shown = desktops_.show(wallpaper); !shown) {
        // A script that failed part way may have changed some containments.
        (void)desktops_.restore(before.value());
        return shown;
    }
    before_ = std::move(before).value();
    return Result<void>::success();
}

void PlasmaCanvasWindowFactory::takeBack() {
    if (!before_)
        return;
    report(desktops_.restore(*before_));
    before_.reset();
}

void PlasmaCanvasWindowFactory::report(const Result<void>& result) {
    const QString error = result ? QString() : result.error().localizedDescription();
    if (!error.isEmpty() && error != lastError_)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(error));
    lastError_ = error;
}

std::unique_ptr<CanvasWindow> PlasmaCanvasWindowFactory::createImageWindow(const Display& display,
                                                                           const QImage& image) {
    ++*shows_;
    const Result<QString> file = savedPicture(image);
    if (file)
        show(PlasmaWallpaper::picture(QUrl::fromLocalFile(file.value())));
    else
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(file.error().localizedDescription()));
    return containmentWindow(displays_.createImageWindow(display, image));
}

std::unique_ptr<CanvasWindow>
PlasmaCanvasWindowFactory::createVideoWindow(const Display& display, CanvasVideoPlayer& player) {
    return containmentWindow(displays_.createVideoWindow(display, player));
}

std::unique_ptr<CanvasWindow>
PlasmaCanvasWindowFactory::containmentWindow(std::unique_ptr<CanvasWindow> place) {
    return std::make_unique<ContainmentWindow>(std::move(place),
                                               [this] { report(desktops_.showOnNewDesktops()); });
}

std::unique_ptr<CanvasVideoPlayer> PlasmaCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    return std::make_unique<ContainmentPlayer>([this, url] { showMovie(url); });
}

} // namespace plindo::desktop
