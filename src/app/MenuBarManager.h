#pragma once

#include "app/PlindoWindowDelegate.h"
#include "app/StatusMenu.h"
#include "platform/OutsideMenu.h"
#include "platform/Platform.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QMenu;
class QAction;

namespace plindo {

class ImageLoading;
class LoginItemManager;
class PairBackend;

// The status item with its menu, and the handling of the one main window: finding it, showing it,
// hiding it without quitting and switching between a regular and an accessory application.
// Lives on the main thread.
class MenuBarManager : public QObject {
    Q_OBJECT
public:
    MenuBarManager(Platform& platform, std::function<bool()> isDockIconHidden,
                   QObject* parent = nullptr);
    ~MenuBarManager() override;

    PlindoWindowDelegate& windowDelegate() { return windowDelegate_; }
    QWindow* mainWindow() const { return mainWindow_; }

    // What the menu reads and acts on; without them the menu shows no pair and no login item.
    void setMenuSources(PairBackend* pair, ImageLoading* images, LoginItemManager* loginItems);
    // The catalog's names for the chosen files (see `StatusMenu::State::listedName`).
    void setListedNames(std::function<std::optional<QString>(const QUrl&)> listedName) {
        listedName_ = std::move(listedName);
    }

    // Creates the status item with its icon and a menu rebuilt each time it opens. Without a
    // system tray on the desktop nothing is shown, and the main window is never hidden away, so it
    // stays reachable from the taskbar, until the platform's tray watch reports a tray.
    void install();
    // Whether the status item, or the platform's outside menu that stands in for it (with the same
    // items, in one line each), is on screen: closing the window then hides it.
    bool hasStatusItem() const;
    // The menu's current state as the next opening would show it.
    StatusMenu::State menuState() const;
    QMenu* menu() const { return menu_.get(); }
    void attachToMainWindowIfNeeded();
    void showMainWindow();
    void hideMainWindowQuietly();
    void reassertMainWindowIfVisible();

    // A window that is not a panel, popup or tool window and is not a desktop canvas window.
    static bool isContentWindow(const QWindow* window);
    static QWindow* firstContentWindow();
    // Whether a visible window has a sheet up: a modal window, or a window whose
    // `sheetOpenProperty` is true (the main window sets it while its browser sheet, an alert or the
    // open panel is up).
    static bool anyWindowHasSheet();
    static constexpr const char* sheetOpenProperty = "plindoSheetOpen";

signals:
    // The "Quit Plindo" item.
    void quitRequested();

private:
    void addStatusItemIfTrayAvailable();
    void rebuildMenu();
    void perform(StatusMenu::Action action);
    // The items of the menu another program draws.
    QList<OutsideMenuItem> outsideItems() const;
    void setAccessory();
    void adopt(QWindow* window);

    Platform& platform_;
    std::function<bool()> isDockIconHidden_;
    PlindoWindowDelegate windowDelegate_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QWindow> mainWindow_;
    PairBackend* pair_ = nullptr;
    ImageLoading* images_ = nullptr;
    std::function<std::optional<QString>(const QUrl&)> listedName_;
    LoginItemManager* loginItems_ = nullptr;
};

} // namespace plindo
