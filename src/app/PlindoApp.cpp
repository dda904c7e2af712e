#include "app/PlindoApp.h"

#include "app/AppDelegate.h"
#include "app/AppInstanceCommands.h"
#include "app/AppShellServices.h"
#include "app/DockIconManager.h"
#include "app/LoginItemManager.h"
#include "app/MenuBarManager.h"
#include "app/TaskbarEntry.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "core/WallpaperImageStore.h"
#include "core/WallpaperSwitcher.h"
#include "live/LiveWallpaperManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/host/HostActivationPolicy.h"
#include "platform/host/HostApplicationEvents.h"
#include "platform/host/HostCanvasWindowFactory.h"
#include "platform/host/HostDesktopPictures.h"
#include "platform/host/HostLoginItemService.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostRoot.h"
#include "platform/host/HostScreens.h"
#include "platform/host/HostState.h"
#include "platform/host/HostSystemInfo.h"
#include "platform/host/HostToolRunner.h"
#include "platform/host/HostUserDefaults.h"
#include "platform/host/HostWorkspace.h"
#include "platform/host/QtScheduler.h"
#include "platform/host/SystemClock.h"
#include "ui/MainWindow.h"
#include "ui/SwitcherPairBackend.h"
#include "ui/UiServices.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace plindo {

using namespace host;

struct PlindoApp::Parts {
    explicit Parts(QApplication& application)
        : root(HostRoot::fromEnvironment()), state(root), systemInfo(state),
          paths(root, systemInfo.userName()), screens(&state), desktopPictures(state),
          workspace(state), tools(paths), defaults(HostUserDefaults::domainFile(paths)),
          loginItems(state, paths, QCoreApplication::applicationFilePath()),
          activationPolicy(state), applicationEvents(&state, application.arguments()),
          canvasWindows(&screens) {
        platform.screens = &screens;
        platform.desktopPictures = &desktopPictures;
        platform.workspace = &workspace;
        platform.systemInfo = &systemInfo;
        platform.paths = &paths;
        platform.tools = &tools;
        platform.defaults = &defaults;
        platform.loginItems = &loginItems;
        platform.activationPolicy = &activationPolicy;
        platform.applicationEvents = &applicationEvents;
        platform.clock = &clock;
        platform.scheduler = &scheduler;
        platform.notifications = &notifications;

        catalog = std::make_unique<SystemWallpaperCatalog>(platform);
        catalog->makeDirectories();
        // The host may name one extra certificate authority and a loopback server standing in for
        // the catalog's (the demo's); the system's store is always trusted and verification is
        // never turned off.
        downloads = std::make_unique<WallpaperDownloadCenter>(
            platform, *catalog, DownloadSettings::forHostState(root.stateDirectory()));
        live = std::make_unique<LiveWallpaperManager>(platform, *catalog);
        switcher = std::make_unique<WallpaperSwitcher>(
            platform, canvasWindows, images, live.get(),
            PosterLocation{catalog->postersDirectory(), [](const QString& name) {
                               return SystemWallpaperCatalog::sanitized(name);
                           }});
        live->setSwitcher(switcher.get());
        loginItemManager = std::make_unique<LoginItemManager>(loginItems);
        dockIcon =
            std::make_unique<DockIconManager>(defaults, activationPolicy, [this](bool visible) {
                // The host's Dock icon is the main window's task-bar entry.
                if (QWindow* window = mainWindow ? mainWindow->window() : nullptr)
                    TaskbarEntry::setVisible(*window, visible);
            });
        menuBar =
            std::make_unique<MenuBarManager>(platform, [this] { return dockIcon->isHidden(); });
        shell = std::make_unique<AppShellServices>(*loginItemManager, *dockIcon, *menuBar);
        menuPair = std::make_unique<SwitcherPairBackend>(*switcher);
        menuBar->setMenuSources(menuPair.get(), &images, loginItemManager.get());
    }

    HostRoot root;
    HostState state;
    HostSystemInfo systemInfo;
    HostPaths paths;
    HostScreens screens;
    HostDesktopPictures desktopPictures;
    HostWorkspace workspace;
    HostToolRunner tools;
    HostUserDefaults defaults;
    HostLoginItemService loginItems;
    HostActivationPolicy activationPolicy;
    HostApplicationEvents applicationEvents;
    SystemClock clock;
    QtScheduler scheduler;
    NotificationCenter notifications;
    Platform platform;

    WallpaperImageStore images;
    HostCanvasWindowFactory canvasWindows;
    std::unique_ptr<SystemWallpaperCatalog> catalog;
    std::unique_ptr<WallpaperDownloadCenter> downloads;
    std::unique_ptr<LiveWallpaperManager> live;
    std::unique_ptr<WallpaperSwitcher> switcher;
    std::unique_ptr<LoginItemManager> loginItemManager;
    std::unique_ptr<DockIconManager> dockIcon;
    std::unique_ptr<MenuBarManager> menuBar;
    std::unique_ptr<AppShellServices> shell;
    std::unique_ptr<SwitcherPairBackend> menuPair;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<AppInstanceCommands> commands;
};

PlindoApp::PlindoApp(QApplication& application) : parts_(std::make_unique<Parts>(application)) {
    Parts& p = *parts_;

    UiServices services;
    services.platform = &p.platform;
    services.switcher = p.switcher.get();
    services.images = &p.images;
    services.catalog = p.catalog.get();
    services.shell = p.shell.get();
    services.downloads = p.downloads.get();
    services.shortVersion = QCoreApplication::applicationVersion().isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(QCoreApplication::applicationVersion());
    p.mainWindow = std::make_unique<MainWindow>(services);

    AppDelegate::Steps steps;
    steps.registerQuitHandler = [&p] {
        QObject::connect(&p.applicationEvents, &ApplicationEvents::quitRequested, p.delegate.get(),
                         [&p] { p.delegate->handleQuitEvent(); });
    };
    steps.installStatusItem = [&p] { p.menuBar->install(); };
    steps.applyDockIcon = [&p] { p.dockIcon->apply(); };
    steps.reapplyAtLaunch = [&p] { p.switcher->reapplyAtLaunchIfNeeded(); };
    steps.attachToMainWindow = [&p] { p.menuBar->attachToMainWindowIfNeeded(); };
    steps.hasMainWindow = [&p] { return p.menuBar->mainWindow() != nullptr; };
    steps.launchedByUser = [&p] { return p.applicationEvents.launchedByUser(); };
    steps.hideMainWindowQuietly = [&p] { p.menuBar->hideMainWindowQuietly(); };
    steps.markTerminating = [&p] { p.menuBar->windowDelegate().isTerminating = true; };
    steps.restoreDesktop = [&p] { p.switcher->restoreDesktopImage(); };
    steps.anyWindowHasSheet = [] { return MenuBarManager::anyWindowHasSheet(); };
    steps.terminate = [&p] {
        if (p.delegate->applicationShouldTerminate())
            QCoreApplication::exit(0);
    };
    steps.exitProcess = [](int status) {
        std::fflush(nullptr);
        ::_exit(status);
    };
    steps.after = [&p](int ms, QObject* context, std::function<void()> work) {
        p.scheduler.after(std::chrono::milliseconds(ms), context, std::move(work));
    };
    p.delegate = std::make_unique<AppDelegate>(std::move(steps));

    auto quitFromMenu = [&p] {
        if (p.delegate->applicationShouldTerminate())
            QCoreApplication::exit(0);
    };
    QObject::connect(p.menuBar.get(), &MenuBarManager::quitRequested, p.delegate.get(),
                     quitFromMenu);
    p.commands =
        std::make_unique<AppInstanceCommands>(*p.menuPair, p.screens, p.desktopPictures,
                                              quitFromMenu, [&p] { p.menuBar->showMainWindow(); });
}

PlindoApp::~PlindoApp() = default;

InstanceCommands& PlindoApp::instanceCommands() {
    return *parts_->commands;
}

int PlindoApp::run() {
    Parts& p = *parts_;
    if (QWindow* window = p.mainWindow->window())
        window->show();
    QMetaObject::invokeMethod(
        p.delegate.get(), [&p] { p.delegate->applicationDidFinishLaunching(); },
        Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    p.delegate->applicationWillTerminate();
    return status;
}

} // namespace plindo
