#pragma once

#include "app/PlindoWindowDelegate.h"
#include "platform/Platform.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace plindo {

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

    void install();
    void attachToMainWindowIfNeeded();
    void showMainWindow();
    void hideMainWindowQuietly();
    void reassertMainWindowIfVisible();

    // A window that is not a panel, popup or tool window and is not a desktop canvas window.
    static bool isContentWindow(const QWindow* window);
    static QWindow* firstContentWindow();

signals:
    // The "Quit Plindo" item.
    void quitRequested();

private:
    void setAccessory();
    void adopt(QWindow* window);

    Platform& platform_;
    std::function<bool()> isDockIconHidden_;
    PlindoWindowDelegate windowDelegate_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QWindow> mainWindow_;
};

} // namespace plindo
