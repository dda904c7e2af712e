#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace plindo {

class ImageLoading;

// What the status item's menu shows, rebuilt from the current state every time it opens. Kept
// apart from the toolkit's menu so that the rules (names, symbols, thumbnails, enabled and checked
// states) are checked without a menu on screen.
class StatusMenu {
public:
    enum class Action {
        none,
        openWindow,
        swapWallpapers,
        refresh,
        browse,
        togglePause,
        toggleLoginItem,
        quit
    };

    struct Item {
        bool separator = false;
        QString title;
        // The second line where the toolkit has one; empty when the name is in `title`.
        QString subtitle;
        Action action = Action::none;
        bool enabled = true;
        bool checkable = false;
        bool checked = false;
        // Shown instead of the item before it while the Option (Alt) key is held (only where the
        // menu supports alternates).
        bool alternate = false;
        QString shortcut;
        // A symbol name (drawn as a template), or a thumbnail.
        QString symbol;
        std::optional<QImage> thumbnail;
    };

    struct State {
        bool paused = false;
        std::optional<QUrl> desktop;
        std::optional<QUrl> login;
        bool loginItemEnabled = false;
        // Whether items can carry a subtitle; without one the name joins the title after ": ".
        bool supportsSubtitles = false;
        // Whether an item can stand in for the one before it while a modifier key is held; without
        // that, the alternate is an item of its own, so it can still be reached.
        bool supportsAlternates = true;
        // The catalog's name for a file, where it has one (the file's stem is shown otherwise).
        std::function<std::optional<QString>(const QUrl&)> listedName;
    };

    static constexpr int thumbnailRequestPixels = 160;
    static constexpr QSize thumbnailPoints{40, 25};

    // The items in menu order. An image the store has not decoded yet is requested at 160 pixels
    // (the result is not awaited) so that the next opening finds it.
    static QList<Item> build(const State& state, ImageLoading* images);

    // A 40 × 25-point thumbnail at `scale`, the image scaled to fill and centred, clipped to a
    // rounded rectangle of radius 4.
    static QImage thumbnail(const QImage& image, qreal scale = 2.0);

    // The catalog's name for the file where `listedName` knows one, else the file's stem.
    static QString
    displayName(const std::optional<QUrl>& url,
                const std::function<std::optional<QString>(const QUrl&)>& listedName = nullptr);

    // A stable name for each action ("open", "swap", "reapply", "browse", "pause", "login",
    // "quit"; empty for none), for a menu drawn by another process, and back.
    static QString actionName(Action action);
    static std::optional<Action> actionNamed(const QString& name);
};

} // namespace plindo
