#pragma once

#include "ui/PairBackend.h"

namespace plindo {

class SystemWallpaperCatalog;

// Poster frames and the Drops folder from the catalog; "Show in Finder" through the desktop's file
// manager (org.freedesktop.FileManager1 over the session bus), or by opening the file's folder when
// no file manager answers.
class CatalogPreviewSources : public PreviewSources {
public:
    explicit CatalogPreviewSources(SystemWallpaperCatalog& catalog) : catalog_(catalog) {}

    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override;
    QString dropsDirectory() const override;
    void revealInFileManager(const QUrl& file) override;

private:
    SystemWallpaperCatalog& catalog_;
};

} // namespace plindo
