#pragma once

#include "catalog/CatalogFolders.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// Poster frames of videos, kept in the posters folder as "<sanitized id>-poster.png". Holds no
// state of its own; any thread may ask.
class PosterFrames {
public:
    explicit PosterFrames(const CatalogFolders& folders) : folders_(folders) {}

    // The poster file a video gets for `preferredID` (it may not exist yet).
    QString posterFile(const QString& preferredID) const;
    // A PNG poster frame of the video (the frame at a fifth of its length, at most 2 s in, at most
    // 1920 × 1080, rotation applied), made once per identifier and reused afterwards without
    // opening the video. Runs on the thread pool; none on any failure.
    // Arguments are taken by value: the coroutine outlives the caller's temporaries.
    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl forVideoAt, QString preferredID) const;
    // The same, blocking the calling thread (for tools and background callers).
    std::optional<QUrl> posterFrameBlocking(const QString& videoPath,
                                            const QString& preferredID) const;

private:
    const CatalogFolders& folders_;
};

} // namespace plindo
