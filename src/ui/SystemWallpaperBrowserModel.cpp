/*
 * Backs the wallpaper browser sheet. appear resets the state and starts loadItemsFast, which lists
 * the catalog on the thread pool and hands the result to setItems. Every change of search,
 * selection, mode, listing, download progress or pair state ends in refresh, which rebuilds the
 * sidebar rows and tiles from items_ and emits viewChanged. A tile action goes through perform,
 * which marks the id in applying_ and runs use. use downloads the entry, picks a video or a poster
 * frame, applies one side and reports by toast or alert; each coroutine stops once the model is
 * gone.
 */
#include "ui/SystemWallpaperBrowserModel.h"

#include "catalog/WallpaperDownloadError.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "ui/BrowserBackend.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace plindo {

namespace {

// The saved URL's path with "." and ".." resolved.
QString standardizedPath(const QUrl& url) {
    // Non-file URLs fall back on their path part, so both kinds compare as plain paths.
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

QString stem(const QString& path) {
    // Drops only the last suffix: "Sky.poster.heic" gives "Sky.poster".
    return QFileInfo(path).completeBaseName();
}

} // namespace

QList<WallpaperCollection> SystemWallpaperBrowserModel::releaseCollections() {
    // Only membership in this list is used: refresh sorts rows into the release section with it,
    // while their order comes from collections().
    return {
        WallpaperCollection::macOS27, WallpaperCollection::macOS26,  WallpaperCollection::macOS15,
        WallpaperCollection::macOS14, WallpaperCollection::macOS13,  WallpaperCollection::macOS12,
        WallpaperCollection::bigSur,  WallpaperCollection::catalina, WallpaperCollection::mojave};
}

QString SystemWallpaperBrowserModel::rawValue(AerialMode mode) {
    return mode == AerialMode::live ? QStringLiteral("live") : QStringLiteral("still");
}

QString SystemWallpaperBrowserModel::title(AerialMode mode) {
    return mode == AerialMode::live ? QStringLiteral("Live") : QStringLiteral("Still");
}

SystemWallpaperBrowserModel::SystemWallpaperBrowserModel(Platform& platform,
                                                         BrowserBackend& backend,
                                                         ImageLoading* images, QObject* parent)
    : QObject(parent), platform_(platform), backend_(backend),
      tiles_(new WallpaperTileModel(images, this)), sidebar_(new SidebarRowModel(this)) {
    // Changes in download progress redraw the tiles' fractions.
    connect(&backend_, &BrowserBackend::downloadProgressChanged, this,
            &SystemWallpaperBrowserModel::refresh);
    // The pair may change from the main window or the menu while the sheet is open.
    if (platform_.notifications)
        platform_.notifications->observe(Notifications::plindoStateChanged, this,
                                         [this] { refresh(); });
}

SystemWallpaperBrowserModel::~SystemWallpaperBrowserModel() {
    // A listing left running would read the backend after its owner let it go (at quit, or when
    // the window closes just after the browser opened). Its network waits end first, so going
    // away never waits for a server.
    if (std::any_of(listings_.begin(), listings_.end(),
                    [](const auto& listing) { return !listing.isFinished(); }))
        backend_.cancelListings();
    // Every listing is waited for; for those already finished, the wait returns at once.
    for (QFuture<QList<SystemWallpaperItem>>& listing : listings_)
        listing.waitForFinished();
}

// Clears the listing and the choices before refresh, so the sheet opens on an empty sidebar and
// grid until the new listing arrives. The load's task is not awaited here.
void SystemWallpaperBrowserModel::appear() {
    items_.clear();
    hasLoaded_ = false;
    selectedCollection_.reset();
    searchText_.clear();
    applying_.clear();
    if (aerialMode_ != AerialMode::live) {
        aerialMode_ = AerialMode::live;
        emit aerialModeChanged();
    }
    notices_->dismissToast();
    notices_->dismissAlert();
    refresh();
    loadItemsFast();
}

QCoro::Task<void> SystemWallpaperBrowserModel::loadItemsFast() {
    QPointer<SystemWallpaperBrowserModel> self(this);
    // Each load takes a new token. When appear runs twice, the first load gets 1 and the second
    // gets 2; the first load's result is then dropped, because loadToken_ is 2 by the time it
    // arrives.
    const quint64 token = ++loadToken_;
    // The pool task captures the backend pointer rather than the model; the destructor waits for
    // it before the model goes.
    BrowserBackend* backend = &backend_;
    QFuture<QList<SystemWallpaperItem>> listing =
        QtConcurrent::run([backend] { return backend->items(false); });
    // Finished listings are pruned, so the list holds only the ones still running plus this one.
    std::erase_if(listings_, [](const auto& earlier) { return earlier.isFinished(); });
    listings_.push_back(listing);
    QList<SystemWallpaperItem> loaded = co_await listing;
    // Stops if the model went away during the wait or a newer load has started.
    if (!self || token != loadToken_)
        co_return;
    hasLoaded_ = true;
    setItems(std::move(loaded));
}

void SystemWallpaperBrowserModel::setItems(QList<SystemWallpaperItem> items) {
    items_ = std::move(items);
    refresh();
    emit itemsListed();
}

// Equal text returns without refreshing.
void SystemWallpaperBrowserModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    refresh();
}

// Unknown ids are ignored. The search is cleared so the chosen collection shows; if that
// collection is not present, activeCollection falls back to the first one.
void SystemWallpaperBrowserModel::selectCollection(const QString& collectionId) {
    const auto collection = WallpaperCollection::fromId(collectionId);
    if (!collection)
        return;
    searchText_.clear();
    selectedCollection_ = collection;
    refresh();
}

void SystemWallpaperBrowserModel::setAerialMode(AerialMode mode) {
    if (mode == aerialMode_)
        return;
    aerialMode_ = mode;
    emit aerialModeChanged();
    refresh();
}

// Values other than the two raw values are ignored.
void SystemWallpaperBrowserModel::setAerialModeRawValue(const QString& raw) {
    if (raw == rawValue(AerialMode::live))
        setAerialMode(AerialMode::live);
    else if (raw == rawValue(AerialMode::still))
        setAerialMode(AerialMode::still);
}

// Known collections come in allCases order, then each named one in the order its first item
// appears in the listing.
QList<WallpaperCollection> SystemWallpaperBrowserModel::collections() const {
    QSet<WallpaperCollection> present;
    QList<WallpaperCollection> named; // in catalog order
    for (const SystemWallpaperItem& item : items_) {
        if (item.collection.isNamed() && !present.contains(item.collection))
            named.append(item.collection);
        present.insert(item.collection);
    }
    QList<WallpaperCollection> result;
    for (const WallpaperCollection& collection : WallpaperCollection::allCases())
        if (present.contains(collection))
            result.append(collection);
    return result + named;
}

// The selection holds only while its collection is present; otherwise the first present collection
// is used, or none when the listing is empty.
std::optional<WallpaperCollection> SystemWallpaperBrowserModel::activeCollection() const {
    const QList<WallpaperCollection> present = collections();
    if (selectedCollection_ && present.contains(*selectedCollection_))
        return selectedCollection_;
    if (present.isEmpty())
        return std::nullopt;
    return present.first();
}

// Whitespace-only text does not count as a search.
bool SystemWallpaperBrowserModel::isSearching() const {
    return !searchText_.trimmed().isEmpty();
}

// A search spans all collections and ignores the selection; without a search, only the active
// collection's items show.
QList<SystemWallpaperItem> SystemWallpaperBrowserModel::filteredItems() const {
    QList<SystemWallpaperItem> result;
    if (isSearching()) {
        // The text is matched as typed: a leading space only matches after a space.
        for (const SystemWallpaperItem& item : items_)
            if (item.name.contains(searchText_, Qt::CaseInsensitive))
                result.append(item);
        return result;
    }
    const auto active = activeCollection();
    if (!active)
        return result;
    for (const SystemWallpaperItem& item : items_)
        if (item.collection == *active)
            result.append(item);
    return result;
}

// A search takes precedence over the collection title; "Wallpapers" shows only when no collection
// is present.
QString SystemWallpaperBrowserModel::title() const {
    if (isSearching())
        return QStringLiteral("Results for \u201C") + searchText_ + QStringLiteral("\u201D");
    if (const auto active = activeCollection())
        return active->title();
    return QStringLiteral("Wallpapers");
}

QString SystemWallpaperBrowserModel::emptySymbol() const {
    return isSearching() ? QStringLiteral("magnifyingglass") : QStringLiteral("photo.on.rectangle");
}

QString SystemWallpaperBrowserModel::emptyText() const {
    if (isSearching())
        return QStringLiteral("No wallpapers match \u201C") + searchText_ +
               QStringLiteral("\u201D");
    const QString text = QStringLiteral("No wallpapers found on this Mac");
    // Without systemInfo, the text stays as written.
    return platform_.systemInfo ? platform_.systemInfo->inSystemTerms(text) : text;
}

// Uses a plain string prefix test of the cleaned path against each of the catalog's cleaned
// directories.
bool SystemWallpaperBrowserModel::isCatalogOwned(const QUrl& url) const {
    const QString path = standardizedPath(url);
    for (const QString& directory : backend_.catalogOwnedDirectories())
        if (path.startsWith(QDir::cleanPath(directory)))
            return true;
    return false;
}

// An exact path match against the entry's local file or its poster file wins. Otherwise, and only
// for a file in the catalog's folders, stems are compared: a saved ".../Sky.mov" matches an entry
// whose local file is ".../Sky.heic", or, when there is no local file, an entry whose id is "Sky".
bool SystemWallpaperBrowserModel::appliedTo(const SystemWallpaperItem& entry,
                                            const std::optional<QUrl>& saved) const {
    if (!saved || saved->isEmpty())
        return false;
    const QString savedPath = standardizedPath(*saved);
    QStringList candidates;
    if (entry.localContentURL)
        candidates.append(standardizedPath(*entry.localContentURL));
    candidates.append(QDir::cleanPath(backend_.posterFile(entry.id)));
    if (candidates.contains(savedPath))
        return true;
    if (!isCatalogOwned(*saved))
        return false;
    const QString entryStem =
        entry.localContentURL ? stem(standardizedPath(*entry.localContentURL)) : entry.id;
    return stem(savedPath) == entryStem;
}

WallpaperTile SystemWallpaperBrowserModel::tileFor(const SystemWallpaperItem& entry,
                                                   const QHash<QString, double>& progress,
                                                   const std::optional<QUrl>& desktop,
                                                   const std::optional<QUrl>& login) const {
    WallpaperTile tile;
    tile.id = entry.id;
    tile.name = entry.name;
    // Aerial tiles name the current Live/Still mode, so switching the mode relabels them on the
    // next refresh.
    tile.kindText = entry.kind == SystemWallpaperItem::Kind::aerial
                        ? QStringLiteral("Aerial \u00B7 ") + title(aerialMode_)
                        : SystemWallpaperItem::title(entry.kind);
    tile.isDownloaded = entry.isDownloaded();
    tile.thumbnailURL = entry.thumbnailURL;
    // Only ids present in the progress table get a fraction; other tiles keep their default.
    if (const auto it = progress.constFind(entry.id); it != progress.constEnd())
        tile.downloadFraction = *it;
    tile.applying = applying_.contains(entry.id);
    tile.isCurrentDesktop = appliedTo(entry, desktop);
    tile.isCurrentLock = appliedTo(entry, login);
    return tile;
}

void SystemWallpaperBrowserModel::refresh() {
    const bool searching = isSearching();
    const auto active = activeCollection();
    const QList<WallpaperCollection> present = collections();
    const QList<WallpaperCollection> releases = releaseCollections();
    // Counts cover every listed item, whatever the search.
    QHash<WallpaperCollection, int> counts;
    for (const SystemWallpaperItem& item : items_)
        ++counts[item.collection];
    QList<SidebarRow> rows;
    // Two passes put release collections first and then the rest, each keeping the order of
    // collections(). No row is marked selected while searching.
    for (const bool release : {true, false}) {
        for (const WallpaperCollection& collection : present) {
            if (releases.contains(collection) != release)
                continue;
            rows.append(
                {release ? SidebarRowModel::releaseSection : SidebarRowModel::collectionsSection,
                 collection.rawValue(), collection.title(), counts.value(collection),
                 !searching && active && *active == collection});
        }
    }
    sidebar_->setRows(std::move(rows));

    // Progress and both saved URLs are read once per refresh and shared by every tile.
    const QHash<QString, double> progress = backend_.downloadProgress();
    const std::optional<QUrl> desktop = backend_.savedDesktopURL();
    const std::optional<QUrl> login = backend_.savedLoginURL();
    QList<WallpaperTile> shown;
    // Reset before the loop, so the picker shows only while an aerial is among the shown tiles.
    showsAerialPicker_ = false;
    for (const SystemWallpaperItem& entry : filteredItems()) {
        shown.append(tileFor(entry, progress, desktop, login));
        showsAerialPicker_ |= entry.kind == SystemWallpaperItem::Kind::aerial;
    }
    tiles_->setTiles(std::move(shown));
    emit viewChanged();
}

void SystemWallpaperBrowserModel::perform(const QString& id, bool lockScreen) {
    // Ignored while this id is applying or downloading, so a double click starts only one action.
    if (applying_.contains(id) || backend_.downloadProgress().contains(id))
        return;
    applying_.insert(id);
    // Refreshes first, so the tile shows its applying state before the work begins.
    refresh();
    // The coroutine runs detached from the caller and holds only a QPointer. Once use ends,
    // whatever the outcome, it clears the id and refreshes, unless the model is gone.
    [](QPointer<SystemWallpaperBrowserModel> self, QString id,
       ApplyTarget target) -> QCoro::Task<void> {
        QCoro::Task<void> running = self->use(id, target);
        co_await running;
        if (!self)
            co_return;
        self->applying_.remove(id);
        self->refresh();
    }(QPointer<SystemWallpaperBrowserModel>(this), id,
                           lockScreen ? ApplyTarget::lockScreen : ApplyTarget::desktop);
}

QCoro::Task<void> SystemWallpaperBrowserModel::use(QString id, ApplyTarget target) {
    QPointer<SystemWallpaperBrowserModel> self(this);
    std::optional<SystemWallpaperItem> found;
    // There is no break: if ids repeat, the last match is used. An id that is no longer listed
    // ends the action silently.
    for (const SystemWallpaperItem& item : items_)
        if (item.id == id)
            found = item;
    if (!found)
        co_return;
    const SystemWallpaperItem entry = *found;
    // Taken before the download, so the toast can say the entry was downloaded.
    const bool neededDownload = !entry.localContentURL.has_value();

    QCoro::Task<Result<QUrl>> download = backend_.ensureDownloaded(entry);
    const Result<QUrl> file = co_await download;
    if (!self)
        co_return;
    if (!file) {
        showCouldNotUse(entry, file.error());
        co_return;
    }
    // Relists after the download, so the entry's new local state reaches the tiles.
    setItems(backend_.items(true));

    // The mode is read after the download: the user may have switched it meanwhile.
    QUrl chosen = *file;
    bool isVideo = false;
    // Live aerials are applied as video from the downloaded file, and still aerials use a poster
    // frame taken from it. Any other kind uses the file as an image.
    if (entry.kind == SystemWallpaperItem::Kind::aerial && aerialMode_ == AerialMode::live) {
        isVideo = true;
    } else if (entry.kind == SystemWallpaperItem::Kind::aerial) {
        QCoro::Task<std::optional<QUrl>> posterTask = backend_.posterFrame(*file, entry.id);
        const std::optional<QUrl> poster = co_await posterTask;
        if (!self)
            co_return;
        if (!poster) {
            showCouldNotUse(entry, WallpaperDownloadErrors::extractionFailed(entry.name));
            co_return;
        }
        chosen = *poster;
    }

    std::optional<DesktopSource> desktop;
    std::optional<LoginSource> login;
    // Only the target side is given; the other side stays empty.
    if (target == ApplyTarget::desktop)
        desktop = isVideo ? DesktopSource::video(chosen) : DesktopSource::image(chosen);
    else
        login = isVideo ? LoginSource::video(chosen) : LoginSource::image(chosen);
    QCoro::Task<Result<void>> apply = backend_.applyAndArm(desktop, login);
    const Result<void> applied = co_await apply;
    if (!self)
        co_return;
    if (!applied) {
        showCouldNotUse(entry, applied.error());
        co_return;
    }

    // After success, the main window is reasserted, the toast shows and the pair's change is
    // posted. The listing is then read again, unless posting let the model go.
    backend_.reassertMainWindowIfVisible();
    const QString side = target == ApplyTarget::desktop ? QStringLiteral("Your desktop is set")
                                                        : QStringLiteral("Your lock screen is set");
    notices_->showToast(neededDownload ? QStringLiteral("Downloaded. ") + side : side);
    backend_.postStateChanged();
    if (!self)
        co_return;
    setItems(backend_.items(true));
}

// The alert names the entry. Its text is the error's description, put in system terms when
// systemInfo exists.
void SystemWallpaperBrowserModel::showCouldNotUse(const SystemWallpaperItem& entry,
                                                  const Error& error) {
    notices_->showAlert(QStringLiteral("Could not use \"") + entry.name + QStringLiteral("\""),
                        platform_.systemInfo
                            ? platform_.systemInfo->inSystemTerms(error.localizedDescription())
                            : error.localizedDescription());
}

} // namespace plindo
