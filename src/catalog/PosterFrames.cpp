/*
 * Makes and reuses PNG poster frames of videos. Both the blocking path and the coroutine path
 * first look for an existing poster file named after the identifier. Only on a miss is a frame
 * extracted; the coroutine does this by running the blocking path on the thread pool.
 */
#include "catalog/PosterFrames.h"

#include "catalog/FolderListing.h"
#include "catalog/VideoPosterFrame.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace plindo {

QString PosterFrames::posterFile(const QString& preferredID) const {
    return folders_.postersDirectory() + QLatin1Char('/') + CatalogFolders::sanitized(preferredID) +
           QStringLiteral("-poster.png");
}

std::optional<QUrl> PosterFrames::posterFrameBlocking(const QString& videoPath,
                                                      const QString& preferredID) const {
    const QString poster = posterFile(preferredID);
    // An existing poster is returned without opening the video, so two videos given the same
    // identifier share one poster.
    if (FolderListing::fileExists(poster))
        return QUrl::fromLocalFile(poster);
    // The posters folder may not exist yet, and the writer needs it before it can create the file.
    folders_.makeDirectories();
    if (!VideoPosterFrame::write(videoPath, poster))
        return std::nullopt;
    return QUrl::fromLocalFile(poster);
}

QCoro::Task<std::optional<QUrl>> PosterFrames::posterFrame(QUrl forVideoAt,
                                                           QString preferredID) const {
    const QString poster = posterFile(preferredID);
    // The cache is checked here as well, so a poster that already exists costs no trip through the
    // thread pool.
    if (FolderListing::fileExists(poster))
        co_return QUrl::fromLocalFile(poster);
    const QString videoPath = forVideoAt.toLocalFile();
    // The future is kept in a named local: g++ 12 destroys temporaries of a `co_return co_await`
    // expression twice.
    QFuture<std::optional<QUrl>> work = QtConcurrent::run(
        [this, videoPath, preferredID] { return posterFrameBlocking(videoPath, preferredID); });
    const std::optional<QUrl> result = co_await work;
    co_return result;
}

} // namespace plindo
