#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace plindo {

class ImageLoading;

// The facts one browser tile shows, computed by the browser for every entry it lists.
struct WallpaperTile {
    QString id;
    QString name;
    QString kindText; // "Aerial · Live", "Dynamic", "Still"
    bool isDownloaded = false;
    std::optional<QUrl> thumbnailURL;
    std::optional<double> downloadFraction; // set while a download of this entry runs
    bool applying = false;                  // one of the tile's actions is running
    bool isCurrentDesktop = false;
    bool isCurrentLock = false;

    bool busy() const { return downloadFraction.has_value() || applying; }
    bool applied() const { return isCurrentDesktop || isCurrentLock; }
    QString tooltip() const;

    bool operator==(const WallpaperTile&) const = default;
};

// The browser's grid: one row per shown entry. Thumbnails are decoded only for tiles a delegate
// asks for (`requestThumbnail`), once per entry, at 480 pixels; the decoded image is then served by
// the "preview" image provider from the image store's cache. Main thread only.
class WallpaperTileModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SystemWallpaperBrowserModel")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        KindTextRole,
        IsDownloadedRole,
        TooltipRole,
        ThumbnailSourceRole,
        IsDownloadingRole,
        DownloadFractionRole,
        DownloadTextRole,
        ApplyingRole,
        BusyRole,
        AppliedRole,
        IsCurrentDesktopRole,
        IsCurrentLockRole,
    };
    static constexpr int thumbnailPixelSize = 480;

    explicit WallpaperTileModel(ImageLoading* images, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the tiles: a different list of entries resets the model, the same entries with new
    // facts change only the rows that differ.
    void setTiles(QList<WallpaperTile> tiles);
    const QList<WallpaperTile>& tiles() const { return tiles_; }
    std::optional<WallpaperTile> tile(const QString& id) const;

    // Starts the thumbnail decode of the tile at `row` unless it was asked for before.
    Q_INVOKABLE void requestThumbnail(int row);
    // The image source of an entry's decoded thumbnail; empty until it has arrived.
    QUrl thumbnailSource(const QString& id) const;

    // "Downloading 42%": the fraction times 100 cut to an integer.
    static int percentage(double fraction);
    static QString downloadingText(double fraction);

private:
    void thumbnailArrived(const QString& id, bool ok);

    ImageLoading* images_;
    QList<WallpaperTile> tiles_;
    QSet<QString> requested_;         // entry ids whose thumbnail was asked for
    QHash<QString, QUrl> thumbnails_; // entry id -> decoded thumbnail's file
};

} // namespace plindo
