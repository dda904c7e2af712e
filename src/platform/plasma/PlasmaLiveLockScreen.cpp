/*
 * Checks a movie and puts it on the screen locker through Plindo's wallpaper plugin. playableMovie
 * is the file test shared with the desktop side; check adds the plugin install and plasmashell's
 * presence, in that order; show runs check, waits for the poster, then writes the locker. Both
 * public entry points go through show, so the locker is written only after every check has passed.
 */
#include "platform/plasma/PlasmaLiveLockScreen.h"

#include "media/MovieReader.h"

#include <QFileInfo>

namespace plindo {

using desktop::PlasmaWallpaper;

PlasmaLiveLockScreen::PlasmaLiveLockScreen(desktop::KScreenLockerConfig& locker,
                                           const desktop::PlasmaShell& shell,
                                           std::function<QCoro::Task<QUrl>(QUrl)> posterFor,
                                           std::function<Result<void>()> ensurePlugin)
    : locker_(locker), shell_(shell), posterFor_(std::move(posterFor)),
      ensurePlugin_(std::move(ensurePlugin)) {}

Result<QString> PlasmaLiveLockScreen::playableMovie(const QUrl& movie, const QString& side) {
    const QFileInfo file(movie.toLocalFile());
    // A remote URL, a folder or an unreadable file all fail here; the message names the file path
    // for a local URL and the whole URL otherwise.
    if (!movie.isLocalFile() || !file.isFile() || !file.isReadable())
        return Error::platform(QStringLiteral("There is no readable movie at %1.")
                                   .arg(movie.isLocalFile() ? file.filePath() : movie.toString()));
    // The plugin shows only its poster for a file it cannot play; one that does not even open
    // and start decoding here is turned down before Plasma is touched.
    MovieReader reader;
    if (reader.open(file.absoluteFilePath()) || reader.startDecoding())
        return Error::platform(QStringLiteral("%1 can't play %2: it isn't a movie Plindo can read.")
                                   .arg(side, file.fileName()));
    // The absolute path, so the URL that show makes of it and writes to the locker is absolute
    // too.
    return file.absoluteFilePath();
}

Result<QString> PlasmaLiveLockScreen::check(const QUrl& movie) const {
    const Result<QString> file = playableMovie(movie, QStringLiteral("The lock screen"));
    if (!file)
        return file.error();
    // The plugin is installed before plasmashell is asked, so a missing plugin is reported even
    // when plasmashell is also away.
    if (const Result<void> plugin = ensurePlugin_(); !plugin)
        return plugin.error();
    if (const QString away = shell_.problem(); !away.isEmpty())
        return Error::platform(away);
    return file;
}

QCoro::Task<Result<QUrl>> PlasmaLiveLockScreen::show(QUrl movie) {
    const Result<QString> file = check(movie);
    if (!file) {
        const Error error = file.error();
        co_return error;
    }
    const QUrl kept = QUrl::fromLocalFile(file.value());
    // The movie opened and decoded above, so its poster comes quickly.
    QUrl poster;
    // Without a poster maker the poster stays an empty URL, which the video wallpaper's entries
    // write as an empty Poster value.
    if (posterFor_) {
        QCoro::Task<QUrl> making = posterFor_(kept);
        poster = co_await making;
    }
    // This write is the only step that touches the locker; any failure before it leaves the locker
    // as it was.
    if (const Result<void> written = locker_.write(PlasmaWallpaper::video(kept, poster));
        !written) {
        const Error error = written.error();
        co_return error;
    }
    co_return kept;
}

QCoro::Task<Result<QUrl>> PlasmaLiveLockScreen::setLiveLockScreen(QUrl videoURL,
                                                                  std::optional<QString>) {
    QCoro::Task<Result<QUrl>> showing = show(std::move(videoURL));
    const Result<QUrl> kept = co_await showing;
    co_return kept;
}

// A failed show passes its error on; on success the answer is `url` as it was passed in.
QCoro::Task<Result<std::optional<QUrl>>> PlasmaLiveLockScreen::reactivateAerial(QUrl url) {
    QCoro::Task<Result<QUrl>> showing = show(url);
    const Result<QUrl> shown = co_await showing;
    if (!shown) {
        const Error error = shown.error();
        co_return error;
    }
    const std::optional<QUrl> kept = url;
    co_return kept;
}

} // namespace plindo
