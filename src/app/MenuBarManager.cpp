#include "app/MenuBarManager.h"

#include "platform/ActivationPolicy.h"
#include "platform/Scheduler.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace plindo {

namespace {
const char* const canvasIdentifier = "PlindoCanvas";
}

MenuBarManager::MenuBarManager(Platform& platform, std::function<bool()> isDockIconHidden,
                               QObject* parent)
    : QObject(parent), platform_(platform), isDockIconHidden_(std::move(isDockIconHidden)) {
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

void MenuBarManager::install() {
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    menu_ = std::make_unique<QMenu>();
    menu_->addAction(QStringLiteral("Open Plindo"), this, [this] { showMainWindow(); });
    menu_->addAction(QStringLiteral("Quit Plindo"), this, [this] { emit quitRequested(); });
    statusItem_->setContextMenu(menu_.get());
    statusItem_->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-wallpaper")));
    statusItem_->show();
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
        window->show();
        window->raise();
        window->requestActivate();
        adopt(window);
    }
}

void MenuBarManager::hideMainWindowQuietly() {
    platform_.scheduler->after(400ms, this, [this] {
        attachToMainWindowIfNeeded();
        QWindow* window = mainWindow_ ? mainWindow_.data() : firstContentWindow();
        if (window) {
            window->hide();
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
