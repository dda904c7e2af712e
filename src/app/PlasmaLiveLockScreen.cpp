/*
 * Puts a local movie on the Plasma lock screen. `show` checks that the file is readable and that
 * MovieReader can open it and start decoding. It then ensures the plugin and checks the shell for
 * a problem. Only after all of that does it write a video wallpaper with its poster to the locker
 * config. Both coroutines wrap `show` and differ only in the URL they return.
 */
#include "app/PlasmaLiveLockScreen.h"

#include "media/MovieReader.h"

#include <QFileInfo>

namespace plindo {

using desktop::PlasmaWallpaper;

PlasmaLiveLockScreen::PlasmaLiveLockScreen(desktop::KScreenLockerConfig& locker,
                                           const desktop::PlasmaShell& shell,
                                           std::function<QUrl(const QUrl&)> posterFor,
                                           std::function<Result<void>()> ensurePlugin)
    : locker_(locker), shell_(shell), posterFor_(std::move(posterFor)),
      ensurePlugin_(std::move(ensurePlugin)) {}

Result<void> PlasmaLiveLockScreen::show(const QUrl& movie) {
    const QFileInfo file(movie.toLocalFile());
    if (!movie.isLocalFile() || !file.isFile() || !file.isReadable())
        return Error::platform(QStringLiteral("There is no readable movie at %1.")
                                   .arg(movie.isLocalFile() ? file.filePath() : movie.toString()));
    // The plugin shows only its poster for a file it cannot play; one that does not even open
    // and start decoding here is turned down before the locker is touched.
    MovieReader reader;
    // Either call returning a truthy value counts as a failure and stops here.
    if (reader.open(file.absoluteFilePath()) || reader.startDecoding())
        return Error::platform(QStringLiteral("The lock screen can't play %1: it isn't a movie "
                                              "Plindo can read.")
                                   .arg(file.fileName()));
    if (const Result<void> plugin = ensurePlugin_(); !plugin)
        return plugin;
    // Any non-empty problem text from the shell stops here and becomes the error's message, so the
    // locker stays unwritten.
    if (const QString away = shell_.problem(); !away.isEmpty())
        return Error::platform(away);
    // The poster is an empty URL when no `posterFor_` was given.
    return locker_.write(PlasmaWallpaper::video(QUrl::fromLocalFile(file.absoluteFilePath()),
                                                posterFor_ ? posterFor_(movie) : QUrl()));
}

// The second argument is not read.
QCoro::Task<Result<QUrl>> PlasmaLiveLockScreen::setLiveLockScreen(QUrl videoURL,
                                                                  std::optional<QString>) {
    const Result<void> shown = show(videoURL);
    if (!shown) {
        const Error error = shown.error();
        co_return error;
    }
    // The returned URL is the absolute file path, so a relative local URL comes back resolved.
    const QUrl kept = QUrl::fromLocalFile(QFileInfo(videoURL.toLocalFile()).absoluteFilePath());
    co_return kept;
}

QCoro::Task<Result<std::optional<QUrl>>> PlasmaLiveLockScreen::reactivateAerial(QUrl url) {
    const Result<void> shown = show(url);
    if (!shown) {
        const Error error = shown.error();
        co_return error;
    }
    // Unlike `setLiveLockScreen`, this hands back the URL exactly as given.
    const std::optional<QUrl> kept = url;
    co_return kept;
}

} // namespace plindo
