#pragma once

#include "ui/PairBackend.h"

namespace plindo {

class CatalogFolders;
class PosterFrames;

// Poster frames and the Drops folder from the catalog's parts; "Show in Finder" through the
// desktop's file manager (org.freedesktop.FileManager1 over the session bus), or by opening the
// file's folder when no file manager answers.
class CatalogPreviewSources : public PreviewSources {
public:
    CatalogPreviewSources(const PosterFrames& posters, const CatalogFolders& folders)
        : posters_(posters), folders_(folders) {}

    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override;
    QString dropsDirectory() const override;
    void revealInFileManager(const QUrl& file) override;

private:
    const PosterFrames& posters_;
    const CatalogFolders& folders_;
};

} // namespace plindo
