#include "app/MenuBarManager.h"

#include "app/LoginItemManager.h"
#include "app/StatusIcon.h"
#include "design/Symbols.h"
#include "platform/ActivationPolicy.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SystemTrayWatch.h"
#include "platform/TaskbarEntries.h"
#include "ui/PairBackend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace plindo {

namespace {
const char* const canvasIdentifier = "PlindoCanvas";
}

MenuBarManager::MenuBarManager(Platform& platform, std::function<bool()> isDockIconHidden,
                               QObject* parent)
    : QObject(parent), platform_(platform), isDockIconHidden_(std::move(isDockIconHidden)) {
    windowDelegate_.canHide = [this] { return hasStatusItem(); };
    windowDelegate_.onHide = [this](QWindow* window) {
        setAccessory();
        mainWindow_ = window;
        platform_.scheduler->after(300ms, this, [this] {
            if (platform_.activationPolicy->current() != ActivationPolicy::Policy::accessory)
                setAccessory();
        });
    };
}

MenuBarManager::~MenuBarManager() = default;

void MenuBarManager::setMenuSources(PairBackend* pair, ImageLoading* images,
                                    LoginItemManager* loginItems) {
    pair_ = pair;
    images_ = images;
    loginItems_ = loginItems;
}

namespace {
// The menu bar tints a template image; panels on Linux are mostly dark, so the template is drawn
// light, in the colour of text on a highlighted background.
QIcon statusIcon() {
    const QColor tint = QGuiApplication::palette().color(QPalette::HighlightedText);
    QIcon icon;
    for (qreal scale : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(StatusIcon::image(scale, tint)));
    return icon;
}

// Room for the 40 × 25 thumbnails of the wallpaper items; symbols keep their own size.
class MenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SmallIconSize)
            return StatusMenu::thumbnailPoints.width();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QIcon symbolIcon(const QString& name) {
    const QColor tint = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) {
        QImage image = Symbols::render(name, QSize(int(16 * scale), int(16 * scale)), tint);
        image.setDevicePixelRatio(scale);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
} // namespace

void MenuBarManager::install() {
    // The menu is built even without a tray so that its state can be read and checked.
    menu_ = std::make_unique<QMenu>();
    auto* style = new MenuStyle();
    style->setParent(menu_.get());
    menu_->setStyle(style);
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
    rebuildMenu();
    if (platform_.outsideMenu) {
        platform_.outsideMenu->setItems([this] { return outsideItems(); });
        connect(platform_.outsideMenu, &OutsideMenu::activated, this, [this](const QString& name) {
            if (const std::optional<StatusMenu::Action> action = StatusMenu::actionNamed(name))
                perform(*action);
        });
    }
    // A panel may come up after Plindo (a login where the autostart applications start first, or a
    // panel restarted); the status item then appears in its tray, and closing the window hides it
    // from then on.
    if (platform_.systemTray)
        connect(platform_.systemTray, &SystemTrayWatch::trayAppeared, this,
                &MenuBarManager::addStatusItemIfTrayAvailable, Qt::UniqueConnection);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qInfo() << "Plindo: no system tray on this desktop; the main window stays in the taskbar";
        return;
    }
    addStatusItemIfTrayAvailable();
}

void MenuBarManager::addStatusItemIfTrayAvailable() {
    // Once made, Qt's status item follows the tray itself: it docks again into a restarted one.
    if (statusItem_ || !menu_ || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(statusIcon());
    statusItem_->setToolTip(QStringLiteral("Plindo"));
    statusItem_->setContextMenu(menu_.get());
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && menu_) {
                    rebuildMenu();
                    menu_->popup(QCursor::pos());
                }
            });
    statusItem_->show();
}

bool MenuBarManager::hasStatusItem() const {
    return (statusItem_ && statusItem_->isVisible()) ||
           (platform_.outsideMenu && platform_.outsideMenu->isShown());
}

StatusMenu::State MenuBarManager::menuState() const {
    StatusMenu::State state;
    if (pair_) {
        state.paused = pair_->isPaused();
        state.desktop = pair_->savedDesktopURL();
        state.login = pair_->savedLoginURL();
    }
    state.loginItemEnabled = loginItems_ && loginItems_->isEnabled();
    state.listedName = listedName_;
    state.supportsSubtitles = false; // menus here have one line per item
    // A tray menu closes when Alt is pressed and a modified click on a tray icon opens nothing,
    // so "Reapply Wallpapers" is shown as an item of its own.
    state.supportsAlternates = false;
    return state;
}

void MenuBarManager::rebuildMenu() {
    if (!menu_)
        return;
    menu_->clear();
    for (const StatusMenu::Item& item : StatusMenu::build(menuState(), images_)) {
        if (item.separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(item.title);
        action->setEnabled(item.enabled);
        // The style's check box would be drawn at thumbnail size; a check symbol reads better.
        action->setCheckable(false);
        action->setProperty("plindoChecked", item.checked);
        if (item.checkable)
            action->setIcon(item.checked ? symbolIcon(QStringLiteral("checkmark")) : QIcon());
        if (!item.shortcut.isEmpty())
            action->setShortcut(QKeySequence(item.shortcut));
        if (item.thumbnail)
            action->setIcon(QIcon(QPixmap::fromImage(*item.thumbnail)));
        else if (!item.symbol.isEmpty())
            action->setIcon(symbolIcon(item.symbol));
        const StatusMenu::Action kind = item.action;
        connect(action, &QAction::triggered, this, [this, kind] { perform(kind); });
    }
}

QList<OutsideMenuItem> MenuBarManager::outsideItems() const {
    StatusMenu::State state = menuState();
    state.supportsSubtitles = false;
    state.supportsAlternates = false;
    QList<OutsideMenuItem> items;
    for (const StatusMenu::Item& item : StatusMenu::build(state, nullptr))
        items.append({StatusMenu::actionName(item.action), item.title, item.separator, item.enabled,
                      item.checkable, item.checked});
    return items;
}

void MenuBarManager::perform(StatusMenu::Action action) {
    NotificationCenter* center = platform_.notifications;
    switch (action) {
    case StatusMenu::Action::none:
        break;
    case StatusMenu::Action::openWindow:
        showMainWindow();
        break;
    case StatusMenu::Action::swapWallpapers:
        center->post(Notifications::swapWallpapers);
        break;
    case StatusMenu::Action::refresh:
        center->post(Notifications::refreshWallpaperPreviews);
        break;
    case StatusMenu::Action::browse:
        showMainWindow();
        center->post(Notifications::openWallpaperBrowser);
        break;
    case StatusMenu::Action::togglePause:
        if (pair_)
            pair_->setPaused(!pair_->isPaused());
        center->post(Notifications::plindoStateChanged);
        break;
    case StatusMenu::Action::toggleLoginItem:
        if (loginItems_) {
            // Failures are not shown; the check mark is read again at the next opening.
            const Result<void> ignored =
                loginItems_->isEnabled() ? loginItems_->disable() : loginItems_->enable();
            (void)ignored;
        }
        break;
    case StatusMenu::Action::quit:
        emit quitRequested();
        break;
    }
}

bool MenuBarManager::isContentWindow(const QWindow* window) {
    if (!window || window->objectName() == QLatin1String(canvasIdentifier))
        return false;
    const auto type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

QWindow* MenuBarManager::firstContentWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (isContentWindow(window))
            return window;
    return nullptr;
}

bool MenuBarManager::anyWindowHasSheet() {
    if (QGuiApplication::modalWindow())
        return true;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->property(sheetOpenProperty).toBool())
            return true;
    return false;
}

void MenuBarManager::adopt(QWindow* window) {
    if (mainWindow_ == window)
        return;
    mainWindow_ = window;
    window->installEventFilter(&windowDelegate_);
}

void MenuBarManager::attachToMainWindowIfNeeded() {
    if (mainWindow_)
        return;
    platform_.scheduler->post(this, [this] {
        if (mainWindow_)
            return;
        if (QWindow* window = firstContentWindow())
            adopt(window);
    });
}

void MenuBarManager::showMainWindow() {
    platform_.activationPolicy->set(isDockIconHidden_() ? ActivationPolicy::Policy::accessory
                                                        : ActivationPolicy::Policy::regular);
    QWindow* window = mainWindow_ ? mainWindow_.data() : firstContentWindow();
    if (window) {
        if (!window->isVisible()) {
            // A window minimised once (closed while there was no status item) and restored from
            // the taskbar is still minimised for Qt's X11 window, which would map it minimised
            // again; the state set anew is what the window shows with.
            const Qt::WindowStates states = window->windowStates() & ~Qt::WindowMinimized;
            window->setWindowStates(states | Qt::WindowMinimized);
            window->setWindowStates(states);
        }
        window->show();
        window->raise();
        window->requestActivate();
        if (platform_.taskbar)
            platform_.taskbar->setVisible(*window, !isDockIconHidden_());
        adopt(window);
    }
}

void MenuBarManager::hideMainWindowQuietly() {
    platform_.scheduler->after(400ms, this, [this] {
        attachToMainWindowIfNeeded();
        QWindow* window = mainWindow_ ? mainWindow_.data() : firstContentWindow();
        if (window) {
            // Without a status item the taskbar is the only way back to the window.
            if (hasStatusItem())
                window->hide();
            else
                window->showMinimized();
            adopt(window);
        }
        setAccessory();
    });
}

void MenuBarManager::reassertMainWindowIfVisible() {
    QWindow* window = mainWindow_ ? mainWindow_.data() : firstContentWindow();
    if (window && window->isVisible()) {
        adopt(window);
        window->raise();
    }
}

void MenuBarManager::setAccessory() {
    platform_.activationPolicy->set(ActivationPolicy::Policy::accessory);
}

} // namespace plindo
