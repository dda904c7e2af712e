/*
 * Builds and owns the application's parts and wires them together at start-up. `Parts` chooses a
 * host for the session, then makes the catalog, the download center, an optional live wallpaper
 * manager, the switcher, the login item, the dock icon and the menu bar in dependency order. It
 * starts the host once the switcher exists. PlindoApp's constructor adds the fonts, main window,
 * memory trim and an AppDelegate whose steps are lambdas over `Parts`. `run` shows the window,
 * queues the delegate's launch handling into the event loop, and calls its termination hook after
 * the loop returns.
 */
#include "app/PlindoApp.h"

#include "app/AppDelegate.h"
#include "app/AppInstanceCommands.h"
#include "app/AppShellServices.h"
#include "app/DockIconManager.h"
#include "app/HostChooser.h"
#include "app/LoginItemManager.h"
#include "app/MemoryTrim.h"
#include "app/MenuBarManager.h"
#include "catalog/InstalledStillsScanner.h"
#include "catalog/RemoteAerialCatalog.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "core/WallpaperImageStore.h"
#include "core/WallpaperSwitcher.h"
#include "design/FontRegistrar.h"
#include "live/LiveWallpaperManager.h"
#include "platform/ApplicationEvents.h"
#include "platform/DesktopPictures.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/Screens.h"
#include "platform/SessionNotice.h"
#include "platform/TaskbarEntries.h"
#include "ui/ContentViewModel.h"
#include "ui/MainWindow.h"
#include "ui/SwitcherPairBackend.h"
#include "ui/UiServices.h"

#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace plindo {

namespace {

// Makes a wallpaper the person set on the lock screen outside Plindo the lock-screen choice,
// keeping the desktop choice.
QCoro::Task<void> adoptLockChoice(QPointer<WallpaperSwitcher> switcher, DesktopSource desktop,
                                  LoginSource login) {
    QCoro::Task<Result<QString>> applying = switcher->applyAndArm(desktop, login, false);
    const Result<QString> result = co_await applying;
    // Only failures are reported, to stderr, with the lock picture's local path and the error
    // text.
    if (!result)
        std::fprintf(stderr, "Plindo: could not take the lock screen's new wallpaper %s: %s\n",
                     qPrintable(login.url().toLocalFile()),
                     qPrintable(result.error().localizedDescription()));
}

} // namespace

// Members are built in declaration order, so `host` and `platform` exist before the constructor
// body runs; they are destroyed in reverse, `commands` first and `host` last.
struct PlindoApp::Parts {
    // `needs()` runs before any other member exists; its lambdas only capture `this` and read
    // `switcher` when the host calls them.
    explicit Parts(QApplication& application)
        : host(chooseHost(currentSession(application.arguments()), needs())),
          platform(host->platform) {
        // Without a host state directory the default-constructed DownloadSettings are kept.
        if (!host->downloadStateDirectory.isEmpty())
            downloadSettings = DownloadSettings::forHostState(host->downloadStateDirectory);
        if (const std::optional<InstalledWallpapers> installed = host->installedWallpapers)
            // A Linux system ships stills only: no dynamic pictures, and aerials only from a
            // remote catalog the user configures.
            catalog = std::make_unique<SystemWallpaperCatalog>(
                platform, [this, installed](const CatalogFolders& folders) {
                    SystemWallpaperCatalog::Scanners scanners;
                    scanners.aerials = std::make_unique<RemoteAerialCatalog>(
                        folders, *platform.systemInfo, *platform.defaults, *platform.clock,
                        installed->aerialCatalogCache, downloadSettings);
                    scanners.stills = std::make_unique<InstalledStillsScanner>(installed->roots);
                    return scanners;
                });
        else
            catalog = std::make_unique<SystemWallpaperCatalog>(platform);
        catalog->makeDirectories();
        downloads = std::make_unique<WallpaperDownloadCenter>(platform, *catalog, downloadSettings);
        // The live lock screen needs the system's wallpaper agent or a session's own; without
        // either the switcher turns a video lock screen down with its clear error.
        LiveLockScreen* liveLockScreen = host->liveLockScreen;
        // With a wallpaper agent, the app's own LiveWallpaperManager replaces the host's live lock
        // screen, which may otherwise be null.
        if (host->wallpaperAgent) {
            live = std::make_unique<LiveWallpaperManager>(
                platform, AerialFolders{catalog->folders().aerialsDirectory(),
                                        catalog->folders().appleAerialVideosDirectory()});
            liveLockScreen = live.get();
        }
        // `images` is declared before `catalog`, so it is already constructed here even though
        // this body never touches it.
        switcher = std::make_unique<WallpaperSwitcher>(
            platform, *host->canvasWindows, images, liveLockScreen,
            PosterLocation{catalog->folders().postersDirectory(),
                           [](const QString& name) { return CatalogFolders::sanitized(name); }});
        // The switcher is made first because it takes the live lock screen; the manager is linked
        // back to it here.
        if (live)
            live->setSwitcher(switcher.get());
        // Started only after the switcher exists, since the host's needs read it.
        host->start();
        loginItemManager = std::make_unique<LoginItemManager>(*platform.loginItems);
        // Until PlindoApp's constructor makes `mainWindow` the callback finds no window and does
        // nothing.
        dockIcon = std::make_unique<DockIconManager>(
            *platform.defaults, *platform.activationPolicy, [this](bool visible) {
                // The host's Dock icon is the main window's task-bar entry.
                if (QWindow* window = mainWindow ? mainWindow->window() : nullptr)
                    platform.taskbar->setVisible(*window, visible);
            });
        // The dock icon's hidden state is read at each call, not copied now.
        menuBar =
            std::make_unique<MenuBarManager>(platform, [this] { return dockIcon->isHidden(); });
        shell = std::make_unique<AppShellServices>(*loginItemManager, *dockIcon, *menuBar);
        menuPair = std::make_unique<SwitcherPairBackend>(*switcher);
        menuBar->setMenuSources(menuPair.get(), &images, loginItemManager.get());
        menuBar->setListedNames(listedNames());
    }

    // What the host may ask of the app; the switcher's parts are there from `Host::start` on.
    HostNeeds needs() {
        HostNeeds needs;
        needs.posterFor = [this](QUrl movie) { return posterOf(std::move(movie)); };
        needs.decodePicture = [this](const QUrl& picture) {
            return WallpaperImageStore::decodeDownsampledImage(picture.toLocalFile(),
                                                               switcher->canvas().decodeSize());
        };
        // The pair counts as kept only while not paused, with valid choices and reconciling; any
        // one failing answers false.
        needs.keepingPair = [this] {
            return !switcher->isPaused() && switcher->hasValidChoices() &&
                   switcher->isReconciling();
        };
        needs.settlesAt = [this] { return switcher->settlesAt(); };
        // Without a saved desktop choice the lock-screen change is not adopted, because the
        // desktop half of the pair is kept as it is.
        needs.adoptLockChoice = [this](const QUrl& url, bool video) {
            if (const std::optional<DesktopSource> desktop = switcher->savedDesktopSource())
                adoptLockChoice(switcher.get(), *desktop,
                                video ? LoginSource::video(url) : LoginSource::image(url));
        };
        // Plindo's own sets leave every display on the lock picture and bring no extra sweeps.
        needs.outsideChange = [this] {
            // One display whose picture differs from the saved lock URL is enough: with two
            // displays where only the second differs, the first pass matches and the second
            // schedules sweeps and returns.
            const std::optional<QUrl> lock = switcher->savedLoginURL();
            for (const Display& display : platform.screens->screens())
                if (platform.desktopPictures->desktopImageUrl(display) != lock) {
                    switcher->scheduleCatchUpSweeps();
                    return;
                }
        };
        // An empty Shown means the canvas has no content.
        needs.canvasShows = [this]() -> HostNeeds::Shown {
            const std::optional<DesktopSource>& shown = switcher->canvas().content();
            if (!shown)
                return {};
            return {shown->url(), shown->isVideo()};
        };
        // Both periods are copied from the switcher's constants when the needs are built.
        needs.sweepPeriod = WallpaperSwitcher::sweepPeriod;
        needs.adoptionConfirmation = WallpaperSwitcher::adoptionConfirmation;
        return needs;
    }

    // The catalog's names for files it listed, for the menu's and the command line's captions.
    std::function<std::optional<QString>(const QUrl&)> listedNames() const {
        // `catalog` is read at each call, so a null catalog gives no name.
        return [this](const QUrl& url) {
            return catalog ? catalog->listedName(url) : std::optional<QString>();
        };
    }

    // The poster frame the catalog keeps for a movie, made on the thread pool when there is none
    // yet: the window's preview makes one too, but a movie applied while the window was never
    // shown (from the command line, or at a login start with the window hidden) has none.
    // Empty when none can be made.
    QCoro::Task<QUrl> posterOf(QUrl movie) const {
        // Remote URLs and a missing catalog give an empty URL at once, as does a movie the catalog
        // makes no poster for.
        if (!catalog || !movie.isLocalFile())
            co_return QUrl();
        // The poster is named after the file's complete base name: /v/sea.clip.mov gives sea.clip.
        QCoro::Task<std::optional<QUrl>> making =
            catalog->posterFrame(movie, QFileInfo(movie.path()).completeBaseName());
        const std::optional<QUrl> poster = co_await making;
        const QUrl still = poster.value_or(QUrl());
        co_return still;
    }

    // Outlives every part below: they all use its services.
    std::unique_ptr<Host> host;
    Platform& platform;
    DownloadSettings downloadSettings;

    WallpaperImageStore images;
    std::unique_ptr<SystemWallpaperCatalog> catalog;
    std::unique_ptr<WallpaperDownloadCenter> downloads;
    std::unique_ptr<LiveWallpaperManager> live;
    std::unique_ptr<WallpaperSwitcher> switcher;
    std::unique_ptr<LoginItemManager> loginItemManager;
    std::unique_ptr<DockIconManager> dockIcon;
    std::unique_ptr<MenuBarManager> menuBar;
    std::unique_ptr<AppShellServices> shell;
    std::unique_ptr<SwitcherPairBackend> menuPair;
    std::unique_ptr<FontRegistrar> fonts;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MemoryTrim> memoryTrim;
    // Declared after `menuBar` and `mainWindow`, so the delegate is destroyed before them.
    std::unique_ptr<AppDelegate> delegate;
    // Declared last, so it is destroyed first, while the switcher, screens and desktop pictures it
    // was given still exist.
    std::unique_ptr<AppInstanceCommands> commands;
};

PlindoApp::PlindoApp(QApplication& application) : parts_(std::make_unique<Parts>(application)) {
    Parts& p = *parts_;
    // Off the way to the first picture: the launch re-applies the pair soon after this.
    p.images.warmUpDecoders();

    UiServices services;
    services.platform = &p.platform;
    services.switcher = p.switcher.get();
    services.images = &p.images;
    services.catalog = p.catalog.get();
    services.shell = p.shell.get();
    services.downloads = p.downloads.get();
    // The shipped faces: the installed resources ("Fonts" in them first), then the user's and the
    // system's font folders as the host places them.
    const QString resources =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/plindo/Resources");
    p.fonts = std::make_unique<FontRegistrar>(
        QStringList{resources + QStringLiteral("/Fonts"), resources},
        p.platform.paths->homeDirectory(),
        p.platform.paths->system(QStringLiteral("/Library/Fonts/")));
    services.fonts = p.fonts.get();
    // An empty application version gives no short version rather than an empty string.
    services.shortVersion = QCoreApplication::applicationVersion().isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(QCoreApplication::applicationVersion());
    p.mainWindow = std::make_unique<MainWindow>(services);
    // The main window's QWindow may be null, and then only the start trim is scheduled.
    p.memoryTrim = std::make_unique<MemoryTrim>(*p.platform.scheduler, p.mainWindow->window());
    // The notice text is set now and again on each change; the model is the connection's context.
    if (SessionNotice* notice = p.host->notice) {
        p.mainWindow->model()->setSessionNotice(notice->text());
        QObject::connect(notice, &SessionNotice::changed, p.mainWindow->model(),
                         [&p, notice] { p.mainWindow->model()->setSessionNotice(notice->text()); });
    }

    AppDelegate::Steps steps;
    // Uses `p.delegate`, so this step must only run once the delegate exists, which is after this
    // constructor assigns it.
    steps.registerQuitHandler = [&p] {
        QObject::connect(p.platform.applicationEvents, &ApplicationEvents::quitRequested,
                         p.delegate.get(), [&p] { p.delegate->handleQuitEvent(); });
    };
    steps.installStatusItem = [&p] { p.menuBar->install(); };
    steps.applyDockIcon = [&p] { p.dockIcon->apply(); };
    steps.reapplyAtLaunch = [&p] { p.switcher->reapplyAtLaunchIfNeeded(); };
    steps.attachToMainWindow = [&p] { p.menuBar->attachToMainWindowIfNeeded(); };
    steps.hasMainWindow = [&p] { return p.menuBar->mainWindow() != nullptr; };
    steps.launchedByUser = [&p] { return p.platform.applicationEvents->launchedByUser(); };
    steps.hideMainWindowQuietly = [&p] { p.menuBar->hideMainWindowQuietly(); };
    steps.markTerminating = [&p] { p.menuBar->windowDelegate().isTerminating = true; };
    steps.restoreDesktop = [&p] { p.switcher->restoreDesktopImage(); };
    steps.anyWindowHasSheet = [] { return MenuBarManager::anyWindowHasSheet(); };
    // Leaves the event loop with status 0 only if the delegate agrees to terminate.
    steps.terminate = [&p] {
        if (p.delegate->applicationShouldTerminate())
            QCoreApplication::exit(0);
    };
    // Flushes every C stream, then ends the process without running exit handlers or static
    // destructors.
    steps.exitProcess = [](int status) {
        std::fflush(nullptr);
        ::_exit(status);
    };
    // Turns the delegate's millisecond counts into the scheduler's duration.
    steps.after = [&p](int ms, QObject* context, std::function<void()> work) {
        p.platform.scheduler->after(std::chrono::milliseconds(ms), context, std::move(work));
    };
    p.delegate = std::make_unique<AppDelegate>(std::move(steps));

    // The same check as the terminate step, shared by the menu's Quit item and the instance
    // commands.
    auto quitFromMenu = [&p] {
        if (p.delegate->applicationShouldTerminate())
            QCoreApplication::exit(0);
    };
    // The delegate is the context, so the connection ends when the delegate is destroyed.
    QObject::connect(p.menuBar.get(), &MenuBarManager::quitRequested, p.delegate.get(),
                     quitFromMenu);
    p.commands = std::make_unique<AppInstanceCommands>(*p.switcher, *p.platform.screens,
                                                       *p.platform.desktopPictures, quitFromMenu,
                                                       [&p] { p.menuBar->showMainWindow(); });
    p.commands->setListedNames(p.listedNames());
    if (SessionNotice* notice = p.host->notice)
        p.commands->setNotice([notice] { return notice->text(); });
}

PlindoApp::~PlindoApp() = default;

// Both accessors reach into Parts and stay valid for the PlindoApp's lifetime.
InstanceCommands& PlindoApp::instanceCommands() {
    return *parts_->commands;
}

Scheduler& PlindoApp::scheduler() {
    return *parts_->platform.scheduler;
}

int PlindoApp::run() {
    Parts& p = *parts_;
    // The window is shown before the loop starts.
    if (QWindow* window = p.mainWindow->window())
        window->show();
    // Queued, so applicationDidFinishLaunching runs from inside the event loop once exec has
    // started.
    QMetaObject::invokeMethod(
        p.delegate.get(), [&p] { p.delegate->applicationDidFinishLaunching(); },
        Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    // Runs after the event loop returns and before Parts is destroyed.
    p.delegate->applicationWillTerminate();
    return status;
}

} // namespace plindo
