/*
 * Builds the status menu's item list from a State snapshot and maps actions to the stable names a
 * menu in another process uses. build assembles the items in a fixed order through the local
 * helpers; wallpaperItem names the file through displayName and picks a symbol or a cached
 * thumbnail, asking the image store to decode anything missing so that a later build can show it.
 * thumbnail turns a decoded image into the small menu picture.
 */
#include "app/StatusMenu.h"

#include "core/ImageLoading.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace plindo {

namespace {

// Decides by the path's suffix alone, case-insensitively, so "CLIP.MOV" counts and a video without
// an extension does not.
bool isVideo(const QUrl& url) {
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    return ext == QLatin1String("mov") || ext == QLatin1String("mp4") ||
           ext == QLatin1String("m4v");
}

StatusMenu::Item wallpaperItem(const QString& title, const std::optional<QUrl>& url,
                               const StatusMenu::State& state, ImageLoading* images) {
    StatusMenu::Item item;
    item.action = StatusMenu::Action::openWindow;
    const QString name = StatusMenu::displayName(url, state.listedName);
    // With subtitles the entry reads "Desktop" over the name; without them it becomes one line
    // such as "Desktop: Beach".
    if (state.supportsSubtitles) {
        item.title = title;
        item.subtitle = name;
    } else {
        item.title = title + QStringLiteral(": ") + name;
    }
    if (!url) {
        item.symbol = QStringLiteral("photo");
    } else if (isVideo(*url)) {
        item.symbol = QStringLiteral("play.rectangle");
    } else if (const auto cached = images ? images->cachedImage(*url) : std::nullopt) {
        item.thumbnail = StatusMenu::thumbnail(*cached);
    } else {
        // The completion does nothing: the request only fills the cache, and the placeholder
        // symbol stays for this opening.
        if (images)
            images->load(*url, StatusMenu::thumbnailRequestPixels, [](std::optional<QImage>) {});
        item.symbol = QStringLiteral("photo");
    }
    return item;
}

StatusMenu::Item separator() {
    StatusMenu::Item item;
    item.separator = true;
    return item;
}

StatusMenu::Item action(QString title, StatusMenu::Action action, bool enabled = true) {
    StatusMenu::Item item;
    item.title = std::move(title);
    item.action = action;
    item.enabled = enabled;
    return item;
}

} // namespace

QString
StatusMenu::displayName(const std::optional<QUrl>& url,
                        const std::function<std::optional<QString>(const QUrl&)>& listedName) {
    // A missing URL reads "Not set"; a listedName that returns none falls back to the stem, so
    // "/a/b.tar.gz" shows "b.tar".
    if (!url)
        return QStringLiteral("Not set");
    if (listedName) {
        if (std::optional<QString> listed = listedName(*url))
            return *listed;
    }
    return QFileInfo(url->path()).completeBaseName();
}

namespace {

// One table serves both directions, so a name added here is parsed and printed alike; none has no
// entry and yields an empty name.
constexpr std::pair<StatusMenu::Action, const char*> actionNames[] = {
    {StatusMenu::Action::openWindow, "open"},   {StatusMenu::Action::swapWallpapers, "swap"},
    {StatusMenu::Action::refresh, "reapply"},   {StatusMenu::Action::browse, "browse"},
    {StatusMenu::Action::togglePause, "pause"}, {StatusMenu::Action::toggleLoginItem, "login"},
    {StatusMenu::Action::quit, "quit"},
};

} // namespace

QString StatusMenu::actionName(Action action) {
    for (const auto& [known, name] : actionNames)
        if (known == action)
            return QString::fromLatin1(name);
    return {};
}

std::optional<StatusMenu::Action> StatusMenu::actionNamed(const QString& name) {
    for (const auto& [known, text] : actionNames)
        if (name == QLatin1String(text))
            return known;
    return std::nullopt;
}

QList<StatusMenu::Item> StatusMenu::build(const State& state, ImageLoading* images) {
    // Swapping and reapplying need both wallpapers set and switching not paused; otherwise both
    // items stay disabled.
    const bool canSwap = state.desktop && state.login && !state.paused;
    QList<Item> items;
    items << wallpaperItem(QStringLiteral("Desktop"), state.desktop, state, images);
    items << wallpaperItem(QStringLiteral("Lock Screen"), state.login, state, images);
    items << separator();
    items << action(QStringLiteral("Swap Wallpapers"), Action::swapWallpapers, canSwap);
    Item reapply = action(QStringLiteral("Reapply Wallpapers"), Action::refresh, canSwap);
    // Marked as the alternate of Swap so that it replaces it while the modifier is held, when the
    // menu allows that.
    reapply.alternate = state.supportsAlternates;
    items << reapply;
    items << action(QStringLiteral("Browse Wallpapers…"), Action::browse);
    items << separator();
    Item pause = action(QStringLiteral("Pause Switching"), Action::togglePause);
    pause.checkable = true;
    pause.checked = state.paused;
    items << pause;
    Item login = action(QStringLiteral("Launch at Login"), Action::toggleLoginItem);
    login.checkable = true;
    login.checked = state.loginItemEnabled;
    items << login;
    items << separator();
    items << action(QStringLiteral("Open Plindo"), Action::openWindow);
    Item quit = action(QStringLiteral("Quit Plindo"), Action::quit);
    quit.shortcut = QStringLiteral("Ctrl+Q");
    items << quit;
    return items;
}

QImage StatusMenu::thumbnail(const QImage& image, qreal scale) {
    const QSizeF points(thumbnailPoints);
    QImage result((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(scale);
    result.fill(Qt::transparent);
    // A null or empty source yields the transparent canvas of full size rather than nothing.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return result;
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), points), 4, 4);
    painter.setClipPath(clip);
    // Scale to fill: the larger ratio covers both sides and the overflow is centred and clipped.
    // Example: a 160×90 image gives max(0.25, 0.278) = 0.278, drawn 44.4×25 at an x offset of
    // -2.2.
    const qreal fill = std::max(points.width() / image.width(), points.height() / image.height());
    const QSizeF drawn(image.width() * fill, image.height() * fill);
    painter.drawImage(QRectF(QPointF((points.width() - drawn.width()) / 2,
                                     (points.height() - drawn.height()) / 2),
                             drawn),
                      image);
    return result;
}

} // namespace plindo
