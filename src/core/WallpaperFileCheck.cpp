/*
 * Judges candidate wallpaper files by what is on disk. regularFile resolves a local URL to its
 * canonical path once stat shows a readable regular file. playableMovie then checks that a movie
 * opens whole and decodes a frame, and notAPicture gives the matching failure for a picture that
 * did not decode. Every failure goes through one helper, so each message quotes the path and gives
 * the reason.
 */
#include "core/WallpaperFileCheck.h"

#include "media/MovieCompleteness.h"
#include "media/VideoFrameGrabber.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace plindo {

namespace {

Error cannotUse(const QString& path, const QString& why) {
    return Error::platform(QStringLiteral("Plindo can't use “%1”: %2").arg(path, why));
}

} // namespace

Result<QString> WallpaperFileCheck::regularFile(const QUrl& url) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return cannotUse(url.toString(), QStringLiteral("it is not a file on this computer."));
    // Made absolute first, so that stat and every message use the same path.
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes and is judged by its target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return cannotUse(path, QStringLiteral("there is no file there."));
    if (S_ISDIR(st.st_mode))
        return cannotUse(path, QStringLiteral("it is a folder, not a file."));
    if (!S_ISREG(st.st_mode))
        return cannotUse(path,
                         QStringLiteral("it is a device, a pipe or a socket, not a regular file."));
    const QFileInfo file(path);
    if (!file.isReadable())
        return cannotUse(path, QStringLiteral("the file can't be read."));
    // canonicalFilePath gives an empty string when the file is gone by now, so that case reads as
    // missing.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty())
        return cannotUse(path, QStringLiteral("there is no file there."));
    return canonical;
}

Result<void> WallpaperFileCheck::playableMovie(const QString& path) {
    // Completeness is checked first; the frame decode runs only when the file opens whole.
    if (!MovieCompleteness::isComplete(path) || !VideoFrameGrabber::decodesAFrame(path))
        return cannotUse(path, QStringLiteral("it isn't a movie Plindo can play, or it is cut "
                                              "short."));
    return {};
}

Error WallpaperFileCheck::notAPicture(const QString& path) {
    return cannotUse(path, QStringLiteral("it isn't a picture Plindo can show, or it is damaged."));
}

} // namespace plindo
