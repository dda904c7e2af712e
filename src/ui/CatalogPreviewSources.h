#pragma once

#include "ui/PairBackend.h"

namespace plindo {

class CatalogFolders;
class PosterFrames;
class SystemWallpaperCatalog;

// Poster frames and the Drops folder from the catalog's parts; "Show in Finder" through the
// desktop's file manager (org.freedesktop.FileManager1 over the session bus), or by opening the
// file's folder when no file manager answers.
class CatalogPreviewSources : public PreviewSources {
public:
    CatalogPreviewSources(const PosterFrames& posters, const CatalogFolders& folders,
                          const SystemWallpaperCatalog* catalog = nullptr)
        : posters_(posters), folders_(folders), catalog_(catalog) {}

    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override;
    QString dropsDirectory() const override;
    void revealInFileManager(const QUrl& file) override;
    std::optional<QString> listedName(const QUrl& file) const override;

private:
    const PosterFrames& posters_;
    const CatalogFolders& folders_;
    const SystemWallpaperCatalog* catalog_;
};

} // namespace plindo
