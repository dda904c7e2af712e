/*
 * Turns each picture the canvas shows into the desktop backdrop. createImageWindow saves the image
 * through pictures_ and sets it on its display, while createVideoPlayer starts showPoster, which
 * sets the poster on every screen once it arrives. The shared shows_ counter orders the two: each
 * picture or movie bumps it, and a poster only lands if nothing newer came while it was awaited.
 * handed_ and poster_, guarded by mutex_, let outsideChoice and holds tell Plindo's own backdrops
 * from ones set elsewhere. movieShown_ feeds notice, and hooks_.noticeChanged fires only when it
 * flips.
 */
#include "platform/desktop/BackdropCanvasWindowFactory.h"

#include <cstdio>

namespace plindo::desktop {

BackdropCanvasWindowFactory::BackdropCanvasWindowFactory(SessionDesktopPictures& backdrop,
                                                         const Screens& screens,
                                                         CanvasWindowFactory& windows,
                                                         QString folder, Hooks hooks)
    : backdrop_(backdrop), screens_(screens), windows_(windows),
      pictures_(std::move(folder), QStringLiteral("desktop-")), hooks_(std::move(hooks)) {}

Result<void> BackdropCanvasWindowFactory::handOver(const QUrl&, bool) {
    // Nothing is written on either side while the backdrop could not follow.
    if (const QString problem = backdrop_.problem(); !problem.isEmpty())
        return Error::platform(problem);
    return Result<void>::success();
}

void BackdropCanvasWindowFactory::setBackdrop(const QUrl& picture, const Display& display) {
    const Result<void> set =
        backdrop_.setDesktopImageUrl(picture, display, DesktopImageOptions::fitting());
    {
        QMutexLocker lock(&mutex_);
        // Set even when the set fails, so outsideChoice starts comparing from the first attempt
        // on.
        handed_ = true;
    }
    // Once per failure: the canvas has no way to report it, and a sweep shows it again.
    const QString error = set ? QString() : set.error().localizedDescription();
    if (!error.isEmpty() && error != lastError_)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(error));
    // A success stores an empty error, so after fail, fail, success, fail the same message prints
    // twice: a repeat is muted only until something changes.
    lastError_ = error;
}

void BackdropCanvasWindowFactory::setBackdrop(const QUrl& picture) {
    // Used for posters, which go to every current screen rather than to one window's display.
    for (const Display& display : screens_.screens())
        setBackdrop(picture, display);
}

void BackdropCanvasWindowFactory::setMovieShown(bool shown) {
    // Only a real flip calls noticeChanged, so repeated movie windows don't resend the same
    // notice.
    if (shown == movieShown_)
        return;
    movieShown_ = shown;
    if (hooks_.noticeChanged)
        hooks_.noticeChanged();
}

std::unique_ptr<CanvasWindow> BackdropCanvasWindowFactory::createImageWindow(const Display& display,
                                                                             const QImage& image) {
    // Bumping the count makes any poster still being awaited stale, so it can't replace this
    // picture.
    ++*shows_;
    {
        QMutexLocker lock(&mutex_);
        // The old poster no longer sits in the backdrop, so holds and outsideChoice must stop
        // treating it as Plindo's.
        poster_.clear();
    }
    setMovieShown(false);
    if (const Result<QString> file = pictures_.save(image); file)
        setBackdrop(QUrl::fromLocalFile(file.value()), display);
    else
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(file.error().localizedDescription()));
    // The icon drawer is asked for on every picture, so starting or stopping the icons program
    // changes the choice for the next window.
    const bool icons = hooks_.iconsDrawer && !hooks_.iconsDrawer().isEmpty();
    return icons ? places_.createImageWindow(display, image)
                 : windows_.createImageWindow(display, image);
}

std::unique_ptr<CanvasWindow>
BackdropCanvasWindowFactory::createVideoWindow(const Display& display, CanvasVideoPlayer& player) {
    setMovieShown(true);
    return windows_.createVideoWindow(display, player);
}

std::unique_ptr<CanvasVideoPlayer> BackdropCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    showPoster(url);
    return windows_.createVideoPlayer(url);
}

QCoro::Task<void> BackdropCanvasWindowFactory::showPoster(QUrl movie) {
    // Example: this movie takes count 4; if a picture arrives during the await the count becomes
    // 5, 5 != 4, and the poster is dropped.
    const quint64 shown = ++*shows_;
    if (!hooks_.posterFor)
        co_return;
    // Held weakly so that a factory destroyed during the await shows up as lock() failing, and the
    // coroutine ends without touching this.
    const std::weak_ptr<quint64> shows = shows_;
    const QUrl still = co_await hooks_.posterFor(movie);
    const std::shared_ptr<quint64> now = shows.lock();
    if (!now || *now != shown || still.isEmpty())
        co_return;
    {
        QMutexLocker lock(&mutex_);
        poster_ = still;
    }
    setBackdrop(still);
}

std::optional<QUrl> BackdropCanvasWindowFactory::outsideChoice(const Display& display) const {
    // The lock covers only the copies; the backdrop store is read after it is released.
    QUrl poster;
    {
        QMutexLocker lock(&mutex_);
        if (!handed_)
            return std::nullopt;
        poster = poster_;
    }
    const std::optional<QUrl> shown = backdrop_.desktopImageUrl(display);
    // Rejects non-local URLs, pictures this factory saved and the current poster; anything else
    // was set from outside.
    if (!shown || !shown->isLocalFile() || pictures_.holds(shown->toLocalFile()) ||
        *shown == poster)
        return std::nullopt;
    return shown;
}

bool BackdropCanvasWindowFactory::holds(const QUrl& file) const {
    // Saved pictures are checked without the lock; only poster_ needs it, and an empty poster_
    // never matches.
    if (file.isLocalFile() && pictures_.holds(file.toLocalFile()))
        return true;
    QMutexLocker lock(&mutex_);
    return !poster_.isEmpty() && file == poster_;
}

QString BackdropCanvasWindowFactory::notice() const {
    // Empty unless a movie is shown and the icon drawer is currently non-empty.
    if (!movieShown_ || !hooks_.iconsDrawer)
        return {};
    if (hooks_.iconsDrawer().isEmpty())
        return {};
    return QStringLiteral("The movie on your desktop hides the desktop icons.");
}

} // namespace plindo::desktop
