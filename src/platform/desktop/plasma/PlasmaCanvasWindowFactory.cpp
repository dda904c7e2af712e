/*
 * Shows canvas pictures and movies as the Plasma desktop wallpaper through PlasmaDesktops, and
 * hands window creation to displays_. Each picture is saved as a pixel-hashed PNG in folder_, and
 * only the newest is kept. A movie is shown as a video wallpaper, then shown again with a poster
 * once posterFor produces one. The shared counter shows_ ties each poster to the show that asked
 * for it. report prints each new error once.
 */
#include "platform/desktop/plasma/PlasmaCanvasWindowFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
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

} // namespace

PlasmaCanvasWindowFactory::PlasmaCanvasWindowFactory(
    PlasmaDesktops& desktops, QString folder, std::function<QCoro::Task<QUrl>(QUrl)> posterFor,
    std::function<Result<void>()> ensureVideoPlugin)
    : desktops_(desktops), folder_(std::move(folder)), posterFor_(std::move(posterFor)),
      ensureVideoPlugin_(std::move(ensureVideoPlugin)) {}

// A null image becomes a 1×1 black PNG. The file name comes from a pixel hash and the size, so an
// identical picture reuses its existing file. Every other "desktop-" PNG in the folder is then
// removed.
Result<QString> PlasmaCanvasWindowFactory::savedPicture(const QImage& image) {
    // A null picture is drawn black, as the canvas draws it.
    QImage shown = image;
    if (shown.isNull()) {
        shown = QImage(1, 1, QImage::Format_RGB32);
        shown.fill(Qt::black);
    }
    const size_t hash = qHashBits(shown.constBits(), size_t(shown.sizeInBytes()));
    const QString name = picturePrefix + QStringLiteral("%1-%2x%3.png")
                                             .arg(quint64(hash), 16, 16, QLatin1Char('0'))
                                             .arg(shown.width())
                                             .arg(shown.height());
    QDir folder(folder_);
    if (!folder.mkpath(QStringLiteral(".")))
        return Error::platform(QStringLiteral("Plindo can't make its folder ") + folder_);
    const QString path = folder.filePath(name);
    if (!QFileInfo::exists(path)) {
        QSaveFile file(path);
        QImageWriter writer(&file, "png");
        // The lightest compression: the file is read once by Plasma, and writing it runs on the
        // main thread.
        writer.setQuality(90);
        if (!file.open(QIODevice::WriteOnly) || !writer.write(shown) || !file.commit())
            return Error::platform(QStringLiteral("Plindo can't save the desktop picture in ") +
                                   folder_);
    }
    // Only the picture shown now is kept.
    for (const QString& old :
         folder.entryList({picturePrefix + QStringLiteral("*.png")}, QDir::Files))
        if (old != name)
            folder.remove(old);
    return path;
}

QCoro::Task<void> PlasmaCanvasWindowFactory::showMovie(QUrl movie) {
    // Each show, picture or movie, raises the counter. The value taken here marks this request, so
    // a later show makes this one stale.
    const quint64 shown = ++*shows_;
    if (!posterFor_) {
        show(PlasmaWallpaper::video(movie));
        co_return;
    }
    // A weak pointer lets the coroutine see, after its await, whether the factory still exists,
    // without keeping the counter alive.
    const std::weak_ptr<quint64> shows = shows_;
    QCoro::Task<QUrl> poster = posterFor_(movie);
    // A poster is made from the movie's frames on the thread pool, which may take long for a
    // damaged file; the movie does not wait for it.
    const bool waiting = !poster.isReady();
    if (waiting)
        show(PlasmaWallpaper::video(movie));
    const QUrl still = co_await poster;
    const std::shared_ptr<quint64> now = shows.lock();
    // Nothing more is shown if the factory is gone, a newer show has started, or the poster failed
    // after the movie was already on screen. An empty poster that was ready at once is still
    // passed on.
    if (!now || *now != shown || (waiting && still.isEmpty()))
        co_return;
    show(PlasmaWallpaper::video(movie, still));
}

void PlasmaCanvasWindowFactory::show(const PlasmaWallpaper& wallpaper) {
    // Before a video wallpaper is shown, the video plugin is made available; if that fails, the
    // failure is reported and nothing is shown.
    if (wallpaper.plugin == PlasmaWallpaper::videoPlugin && ensureVideoPlugin_)
        if (const Result<void> plugin = ensureVideoPlugin_(); !plugin) {
            report(plugin);
            return;
        }
    report(desktops_.show(wallpaper));
}

void PlasmaCanvasWindowFactory::report(const Result<void>& result) {
    const QString error = result ? QString() : result.error().localizedDescription();
    // The same error is printed only once in a row. A success clears lastError_, so a later repeat
    // of that error prints again.
    if (!error.isEmpty() && error != lastError_)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(error));
    lastError_ = error;
}

std::unique_ptr<CanvasWindow> PlasmaCanvasWindowFactory::createImageWindow(const Display& display,
                                                                           const QImage& image) {
    // Raising the counter makes a poster still pending for an earlier movie drop out, instead of
    // replacing this picture.
    ++*shows_;
    const Result<QString> file = savedPicture(image);
    if (file)
        show(PlasmaWallpaper::picture(QUrl::fromLocalFile(file.value())));
    else
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(file.error().localizedDescription()));
    // The window is created through displays_ even when saving the picture failed.
    return displays_.createImageWindow(display, image);
}

std::unique_ptr<CanvasWindow>
PlasmaCanvasWindowFactory::createVideoWindow(const Display& display, CanvasVideoPlayer& player) {
    return displays_.createVideoWindow(display, player);
}

std::unique_ptr<CanvasVideoPlayer> PlasmaCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    // The lambda captures this, so the player must not outlive the factory. Each play starts a new
    // showMovie.
    return std::make_unique<ContainmentPlayer>([this, url] { showMovie(url); });
}

} // namespace plindo::desktop
