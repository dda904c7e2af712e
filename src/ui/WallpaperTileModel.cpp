/*
 * Serves the browser's tiles to QML as list rows, with one role per tile fact. `setTiles` either
 * resets the model or signals only the rows that differ. Thumbnails load lazily:
 * `requestThumbnail` asks the image store for a 480-pixel decode once per entry id. When the
 * decode succeeds, `thumbnails_` records the source URL and the matching rows are signalled for
 * `ThumbnailSourceRole`. `thumbnailSource` then turns that URL into a "preview" provider address.
 */
#include "ui/WallpaperTileModel.h"

#include "core/ImageLoading.h"

#include <QPointer>
#include <cmath>

namespace plindo {

QString WallpaperTile::tooltip() const {
    if (isDownloaded)
        return name;
    // Only tiles not yet on disk get the download note.
    return name + QStringLiteral(". Downloads the first time you use it.");
}

WallpaperTileModel::WallpaperTileModel(ImageLoading* images, QObject* parent)
    : QAbstractListModel(parent), images_(images) {}

int WallpaperTileModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(tiles_.size());
}

QVariant WallpaperTileModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows give an empty variant instead of failing in `at`.
    if (!index.isValid() || index.row() >= tiles_.size())
        return {};
    const WallpaperTile& tile = tiles_.at(index.row());
    switch (role) {
    case IdRole:
        return tile.id;
    // The plain display role shares the name, so generic views show it too.
    case Qt::DisplayRole:
    case NameRole:
        return tile.name;
    case KindTextRole:
        return tile.kindText;
    case IsDownloadedRole:
        return tile.isDownloaded;
    case TooltipRole:
        return tile.tooltip();
    case ThumbnailSourceRole:
        return thumbnailSource(tile.id);
    case IsDownloadingRole:
        // "Downloading" is derived from whether a fraction is present, not from a separate flag.
        return tile.downloadFraction.has_value();
    case DownloadFractionRole:
        // With no download running, the fraction reads 0.0.
        return tile.downloadFraction.value_or(0.0);
    case DownloadTextRole:
        return tile.downloadFraction ? downloadingText(*tile.downloadFraction) : QString();
    case ApplyingRole:
        return tile.applying;
    case BusyRole:
        return tile.busy();
    case AppliedRole:
        return tile.applied();
    case IsCurrentDesktopRole:
        return tile.isCurrentDesktop;
    case IsCurrentLockRole:
        return tile.isCurrentLock;
    default:
        return {};
    }
}

QHash<int, QByteArray> WallpaperTileModel::roleNames() const {
    return {{IdRole, "itemId"},
            {NameRole, "name"},
            {KindTextRole, "kindText"},
            {IsDownloadedRole, "isDownloaded"},
            {TooltipRole, "tooltip"},
            {ThumbnailSourceRole, "thumbnailSource"},
            {IsDownloadingRole, "isDownloading"},
            {DownloadFractionRole, "downloadFraction"},
            {DownloadTextRole, "downloadText"},
            {ApplyingRole, "applying"},
            {BusyRole, "busy"},
            {AppliedRole, "applied"},
            {IsCurrentDesktopRole, "isCurrentDesktop"},
            {IsCurrentLockRole, "isCurrentLock"}};
}

void WallpaperTileModel::setTiles(QList<WallpaperTile> tiles) {
    // The entries count as the same only if the ids match position by position, so [a,b] replaced
    // by [b,a] resets the model.
    bool sameEntries = tiles.size() == tiles_.size();
    for (qsizetype i = 0; sameEntries && i < tiles.size(); ++i)
        sameEntries = tiles.at(i).id == tiles_.at(i).id;
    if (!sameEntries) {
        beginResetModel();
        tiles_ = std::move(tiles);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        // The defaulted `==` compares every field, so unchanged rows emit nothing.
        if (tiles.at(i) == tiles_.at(i))
            continue;
        tiles_[i] = tiles.at(i);
        // No roles are listed, so every role of the row counts as changed.
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

// A linear search; the first tile with the id wins.
std::optional<WallpaperTile> WallpaperTileModel::tile(const QString& id) const {
    for (const WallpaperTile& tile : tiles_)
        if (tile.id == id)
            return tile;
    return std::nullopt;
}

void WallpaperTileModel::requestThumbnail(int row) {
    if (!images_ || row < 0 || row >= tiles_.size())
        return;
    const WallpaperTile& tile = tiles_.at(row);
    // Tiles without a thumbnail URL are skipped. The id is recorded before the load starts, so a
    // repeat call during the decode starts nothing. A failed decode is not asked for again.
    if (!tile.thumbnailURL || requested_.contains(tile.id))
        return;
    requested_.insert(tile.id);
    const QString id = tile.id;
    const QUrl url = *tile.thumbnailURL;
    // The guarded pointer makes a completion that arrives after the model is gone do nothing.
    QPointer<WallpaperTileModel> self(this);
    images_->load(url, thumbnailPixelSize, [self, id, url](std::optional<QImage> image) {
        if (!self || !image)
            return;
        self->thumbnails_.insert(id, url);
        self->thumbnailArrived(id, true);
    });
}

// Every row with the id is signalled, for the thumbnail role alone.
void WallpaperTileModel::thumbnailArrived(const QString& id, bool) {
    for (qsizetype i = 0; i < tiles_.size(); ++i)
        if (tiles_.at(i).id == id)
            emit dataChanged(index(int(i)), index(int(i)), {ThumbnailSourceRole});
}

QUrl WallpaperTileModel::thumbnailSource(const QString& id) const {
    const auto it = thumbnails_.constFind(id);
    if (it == thumbnails_.constEnd())
        return {};
    // The whole URL is percent-encoded so its slashes stay inside one path segment after the fixed
    // "0" generation.
    return QUrl(QStringLiteral("image://preview/0/%1")
                    .arg(QString::fromLatin1(it->toEncoded().toPercentEncoding())));
}

int WallpaperTileModel::percentage(double fraction) {
    // Rounds down, so 0.999 gives 99 and only a full 1.0 shows 100.
    return int(std::floor(fraction * 100.0));
}

QString WallpaperTileModel::downloadingText(double fraction) {
    return QStringLiteral("Downloading %1%").arg(percentage(fraction));
}

} // namespace plindo
