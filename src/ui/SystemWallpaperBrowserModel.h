#pragma once

#include "catalog/SystemWallpaperItem.h"
#include "catalog/WallpaperCollection.h"
#include "platform/Platform.h"
#include "ui/SidebarRowModel.h"
#include "ui/WallpaperTileModel.h"
#include "ui/WindowNotices.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace plindo {

struct Platform;
class BrowserBackend;
class Error;
class ImageLoading;

// The wallpaper browser sheet's state: the catalog listing, the selected collection, the search,
// the Live/Still choice for aerials, the toast and the alert, and every derivation the sheet draws
// (sidebar rows, shown tiles with their badges and progress). Applying an entry downloads it when
// needed, turns an aerial into a video or a poster frame, hands it to the switcher and confirms
// with a toast. Main thread only; the first catalog read runs on the thread pool and the toast
// timer goes through the injected scheduler.
class SystemWallpaperBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MainWindow")
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY viewChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY viewChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY viewChanged)
    Q_PROPERTY(bool showsAerialPicker READ showsAerialPicker NOTIFY viewChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY viewChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY viewChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY viewChanged)
    Q_PROPERTY(QString aerialMode READ aerialModeRawValue WRITE setAerialModeRawValue NOTIFY
                   aerialModeChanged)
    // The sheet's toast and alert.
    Q_PROPERTY(plindo::WindowNotices* notices READ notices CONSTANT)
    Q_PROPERTY(plindo::WallpaperTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(plindo::SidebarRowModel* sidebar READ sidebar CONSTANT)

public:
    enum class AerialMode { live, still };
    enum class ApplyTarget { desktop, lockScreen };

    // The release collections, listed under "macOS" in the sidebar.
    static QList<WallpaperCollection> releaseCollections();
    static QString rawValue(AerialMode mode);
    static QString title(AerialMode mode);

    // `images` may be null: tiles then show no thumbnails.
    SystemWallpaperBrowserModel(Platform& platform, BrowserBackend& backend, ImageLoading* images,
                                QObject* parent = nullptr);
    ~SystemWallpaperBrowserModel() override;

    // The sheet opened: starts from a fresh state and reads the catalog away from the main thread.
    Q_INVOKABLE void appear();
    // Reads the catalog on the thread pool and shows it; resolves once the listing is shown.
    QCoro::Task<void> loadItemsFast();

    const QList<SystemWallpaperItem>& items() const { return items_; }
    bool hasLoaded() const { return hasLoaded_; }
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // A sidebar row was clicked.
    Q_INVOKABLE void selectCollection(const QString& collectionId);
    AerialMode aerialMode() const { return aerialMode_; }
    void setAerialMode(AerialMode mode);
    QString aerialModeRawValue() const { return rawValue(aerialMode_); }
    void setAerialModeRawValue(const QString& raw);

    QList<WallpaperCollection> collections() const;
    std::optional<WallpaperCollection> activeCollection() const;
    bool isSearching() const;
    QList<SystemWallpaperItem> filteredItems() const;
    QString title() const;
    int filteredCount() const { return int(tiles_->rowCount()); }
    bool showsAerialPicker() const { return showsAerialPicker_; }
    bool isEmpty() const { return hasLoaded_ && filteredCount() == 0; }
    QString emptySymbol() const;
    QString emptyText() const;

    // Whether a saved choice's file shows this entry.
    bool appliedTo(const SystemWallpaperItem& entry, const std::optional<QUrl>& saved) const;
    // Whether the file lies in one of the catalog's own folders.
    bool isCatalogOwned(const QUrl& url) const;

    // A tile's action: ignored while the entry downloads or one of its actions runs.
    Q_INVOKABLE void perform(const QString& id, bool lockScreen);
    // Applies the entry to one side; never fails toward its caller (failures become the alert).
    QCoro::Task<void> use(QString id, ApplyTarget target);

    WindowNotices* notices() const { return notices_; }
    WallpaperTileModel* tiles() const { return tiles_; }
    SidebarRowModel* sidebar() const { return sidebar_; }

signals:
    void viewChanged();
    // A new listing came in (names of applied files may be known now).
    void itemsListed();
    void aerialModeChanged();

private:
    void setItems(QList<SystemWallpaperItem> items);
    void showCouldNotUse(const SystemWallpaperItem& entry, const Error& error);
    // Recomputes the sidebar, the tiles and the header after any change of state.
    void refresh();
    WallpaperTile tileFor(const SystemWallpaperItem& entry, const QHash<QString, double>& progress,
                          const std::optional<QUrl>& desktop,
                          const std::optional<QUrl>& login) const;

    Platform& platform_;
    BrowserBackend& backend_;
    WallpaperTileModel* tiles_;
    SidebarRowModel* sidebar_;

    QList<SystemWallpaperItem> items_;
    bool hasLoaded_ = false;
    quint64 loadToken_ = 0; // a newer opening drops an older load's result
    // The listings still running on the thread pool; they read backend_, so the model waits for
    // them before it goes.
    std::vector<QFuture<QList<SystemWallpaperItem>>> listings_;
    std::optional<WallpaperCollection> selectedCollection_;
    AerialMode aerialMode_ = AerialMode::live;
    QString searchText_;
    QSet<QString> applying_;         // ids whose tile action runs
    bool showsAerialPicker_ = false; // an aerial is among the shown entries
    WindowNotices* notices_ = new WindowNotices(*platform_.scheduler, this);
};

} // namespace plindo
