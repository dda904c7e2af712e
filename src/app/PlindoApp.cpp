#include "app/PlindoApp.h"

#include "app/AppDelegate.h"
#include "app/AppInstanceCommands.h"
#include "app/AppShellServices.h"
#include "app/CommandLine.h"
#include "app/DockIconManager.h"
#include "app/LoginItemManager.h"
#include "app/MenuBarManager.h"
#include "app/PlasmaLiveLockScreen.h"
#include "catalog/InstalledStillsScanner.h"
#include "catalog/RemoteAerialCatalog.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "core/WallpaperImageStore.h"
#include "core/WallpaperSwitcher.h"
#include "design/FontRegistrar.h"
#include "live/LiveWallpaperManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/desktop/AutostartLoginItemService.h"
#include "platform/desktop/DesktopActivationPolicy.h"
#include "platform/desktop/DesktopDisplayVisibility.h"
#include "platform/desktop/DesktopPaths.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/DesktopSystemInfo.h"
#include "platform/desktop/DesktopWorkspace.h"
#include "platform/desktop/GSettingsDesktopPictures.h"
#include "platform/desktop/LogindSession.h"
#include "platform/desktop/NoCanvasWindowFactory.h"
#include "platform/desktop/PlasmaWallpaperPackage.h"
#include "platform/desktop/RootPictureDesktopPictures.h"
#include "platform/desktop/ScreenLockers.h"
#include "platform/desktop/UPowerBattery.h"
#include "platform/desktop/UnavailableDesktopPictures.h"
#include "platform/desktop/X11CurrentWorkspace.h"
#include "platform/desktop/XfconfDesktopPictures.h"
#include "platform/desktop/plasma/PlasmaCanvasWindowFactory.h"
#include "platform/desktop/plasma/PlasmaDesktopPictures.h"
#include "platform/desktop/plasma/PlasmaLockAdoption.h"
#include "platform/gnome/GnomeCanvasWindowFactory.h"
#include "platform/gnome/GnomeShellService.h"
#include "platform/gnome/GnomeWaylandSession.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/host/HostActivationPolicy.h"
#include "platform/host/HostApplicationEvents.h"
#include "platform/host/HostCanvasWindowFactory.h"
#include "platform/host/HostDesktopPictures.h"
#include "platform/host/HostDisplayVisibility.h"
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
#include "platform/x11/X11SystemTrayWatch.h"
#include "platform/x11/X11TaskbarEntries.h"
#include "ui/ContentViewModel.h"
#include "ui/MainWindow.h"
#include "ui/SwitcherPairBackend.h"
#include "ui/UiServices.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace plindo {

using namespace host;

namespace {

// The running session's desktop: `--desktop NAME` on the command line, else the session's names.
desktop::DesktopSession sessionOf(const QStringList& arguments) {
    const QString requested = CommandLine::parse(arguments).session.value_or(QString());
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return desktop::DesktopSession::choose(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                           qEnvironmentVariable("XDG_SESSION_TYPE"), requested,
                                           x11);
}

// Each display's output name, for xfconf's per-monitor keys. Kept on the main thread from the Qt
// screens and read from any thread.
class MonitorNames {
public:
    explicit MonitorNames(const HostScreens& screens) : screens_(screens) {
        QObject::connect(&screens, &Screens::screensChanged, &screens, [this] { refresh(); });
        refresh();
    }
    QString of(const Display& display) const {
        QMutexLocker lock(&mutex_);
        return display.number ? names_.value(*display.number) : QString();
    }

private:
    void refresh() {
        QHash<quint32, QString> names;
        for (QScreen* screen : QGuiApplication::screens())
            if (const std::optional<quint32> number = screens_.numberOf(screen))
                names.insert(*number, screen->name());
        QMutexLocker lock(&mutex_);
        names_ = std::move(names);
    }

    const HostScreens& screens_;
    mutable QMutex mutex_;
    QHash<quint32, QString> names_;
};

// The folders installed wallpapers live under, after the XDG base directories: the user's data
// folder, then each of $XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
QStringList installedWallpaperRoots(const desktop::DesktopPaths& xdg) {
    QStringList roots{xdg.applicationSupportDirectory()};
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (QString folder : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are to be ignored.
        if (!QDir::isAbsolutePath(folder))
            continue;
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        if (!roots.contains(folder))
            roots.append(folder);
    }
    return roots;
}

// Puts this build's movie wallpaper where Plasma loads it, when it is not there yet.
Result<void> ensurePlasmaPlugin() {
    const Result<QString> folder = desktop::PlasmaWallpaperPackage::forSession().ensureInstalled();
    if (!folder)
        return folder.error();
    return Result<void>::success();
}

// Makes a picture or movie the person set on Plasma's locker the lock-screen choice, keeping the
// desktop choice.
QCoro::Task<void> adoptLockChoice(QPointer<WallpaperSwitcher> switcher, DesktopSource desktop,
                                  LoginSource login) {
    QCoro::Task<Result<QString>> applying = switcher->applyAndArm(desktop, login, false);
    const Result<QString> result = co_await applying;
    if (!result)
        std::fprintf(stderr, "Plindo: could not take the lock screen's new wallpaper %s: %s\n",
                     qPrintable(login.url().toLocalFile()),
                     qPrintable(result.error().localizedDescription()));
}

} // namespace

struct PlindoApp::Parts {
    explicit Parts(QApplication& application) {
        if (!HostRoot::fromEnvironment().isEmpty())
            buildStandInHost(application);
        else
            buildDesktopHost(application);
        platform.clock = &clock;
        platform.scheduler = &scheduler;
        platform.notifications = &notifications;
        platform.taskbar = &taskbar;
        platform.systemTray = &systemTray;
        platform.outsideMenu = shellService.get();
        platform.visibility = visibility.get();

        if (root)
            catalog = std::make_unique<SystemWallpaperCatalog>(platform);
        else
            // A Linux system ships stills only: no dynamic pictures, and aerials only from a
            // remote catalog the user configures.
            catalog = std::make_unique<SystemWallpaperCatalog>(
                platform, [this](const CatalogFolders& folders) {
                    SystemWallpaperCatalog::Scanners scanners;
                    scanners.aerials = std::make_unique<RemoteAerialCatalog>(
                        folders, *systemInfo, *defaults, clock, aerialCatalogCache,
                        downloadSettings);
                    scanners.stills = std::make_unique<InstalledStillsScanner>(shareRoots);
                    return scanners;
                });
        catalog->makeDirectories();
        downloads = std::make_unique<WallpaperDownloadCenter>(platform, *catalog, downloadSettings);
        // The live lock screen needs the system's wallpaper agent, which only the stand-in host
        // has, or Plasma's locker with Plindo's wallpaper plugin; without either the switcher
        // turns a video lock screen down with its clear error.
        LiveLockScreen* liveLockScreen = nullptr;
        if (root) {
            live = std::make_unique<LiveWallpaperManager>(
                platform, AerialFolders{catalog->folders().aerialsDirectory(),
                                        catalog->folders().appleAerialVideosDirectory()});
            liveLockScreen = live.get();
        } else if (plasmaLocker) {
            plasmaLive = std::make_unique<PlasmaLiveLockScreen>(
                *plasmaLocker, *plasmaShell,
                [this](QUrl movie) { return posterOf(std::move(movie)); },
                [] { return ensurePlasmaPlugin(); });
            liveLockScreen = plasmaLive.get();
        }
        switcher = std::make_unique<WallpaperSwitcher>(
            platform, *canvasWindows, images, liveLockScreen,
            PosterLocation{catalog->folders().postersDirectory(),
                           [](const QString& name) { return CatalogFolders::sanitized(name); }});
        if (live)
            live->setSwitcher(switcher.get());
        if (sessionPictures)
            // A change from anywhere else (the desktop's settings, another app) is looked at
            // soon, rather than at the next periodic sweep. Plindo's own sets, which leave every
            // display on the lock picture, bring no extra sweeps.
            QObject::connect(sessionPictures, &desktop::SessionDesktopPictures::changed,
                             switcher.get(), [this] {
                                 scheduler.post(switcher.get(), [this] {
                                     const std::optional<QUrl> lock = switcher->savedLoginURL();
                                     for (const Display& display : screens->screens())
                                         if (desktopPictures->desktopImageUrl(display) != lock) {
                                             switcher->scheduleCatchUpSweeps();
                                             return;
                                         }
                                 });
                             });
        if (plasmaPictures)
            adoptPlasmaLockChanges();
        loginItemManager = std::make_unique<LoginItemManager>(*loginItems);
        dockIcon =
            std::make_unique<DockIconManager>(*defaults, *activationPolicy, [this](bool visible) {
                // The host's Dock icon is the main window's task-bar entry.
                if (QWindow* window = mainWindow ? mainWindow->window() : nullptr)
                    taskbar.setVisible(*window, visible);
            });
        menuBar =
            std::make_unique<MenuBarManager>(platform, [this] { return dockIcon->isHidden(); });
        shell = std::make_unique<AppShellServices>(*loginItemManager, *dockIcon, *menuBar);
        menuPair = std::make_unique<SwitcherPairBackend>(*switcher);
        menuBar->setMenuSources(menuPair.get(), &images, loginItemManager.get());
    }

    // The stand-in for macOS under PLINDO_HOST_ROOT (tests, `make run`).
    void buildStandInHost(QApplication& application) {
        root = std::make_unique<HostRoot>(HostRoot::fromEnvironment());
        state = std::make_unique<HostState>(*root);
        auto hostInfo = std::make_unique<HostSystemInfo>(*state);
        auto hostPaths = std::make_unique<HostPaths>(*root, hostInfo->userName());
        auto hostScreens = std::make_unique<HostScreens>(state.get());
        desktopPictures = std::make_unique<HostDesktopPictures>(*state);
        workspace = std::make_unique<HostWorkspace>(*state);
        tools = std::make_unique<HostToolRunner>(*hostPaths);
        defaults = std::make_unique<HostUserDefaults>(HostUserDefaults::domainFile(*hostPaths));
        loginItems = std::make_unique<HostLoginItemService>(
            *state, *hostPaths, QCoreApplication::applicationFilePath());
        activationPolicy = std::make_unique<HostActivationPolicy>(*state);
        applicationEvents =
            std::make_unique<HostApplicationEvents>(state.get(), application.arguments());
        canvasWindows = std::make_unique<HostCanvasWindowFactory>(hostScreens.get());
        visibility = std::make_unique<HostDisplayVisibility>(*state, *hostScreens);
        // The host may name one extra certificate authority and a loopback server standing in for
        // the catalog's (the demo's); the system's store is always trusted and verification is
        // never turned off.
        downloadSettings = DownloadSettings::forHostState(root->stateDirectory());
        systemInfo = std::move(hostInfo);
        paths = std::move(hostPaths);
        screens = std::move(hostScreens);
        fillPlatform();
    }

    // The user's real session: the desktop's own wallpaper store, logind, XDG places. Never the
    // stand-in: when the desktop's services are missing, the status line and every apply say so.
    void buildDesktopHost(QApplication& application) {
        using namespace desktop;
        session = sessionOf(application.arguments());
        const bool gnomeWayland = gnome::GnomeWaylandSession::accepts(
            qEnvironmentVariable("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("XDG_SESSION_TYPE"),
            CommandLine::parse(application.arguments()).session.value_or(QString()));
        if (gnomeWayland)
            session = {DesktopKind::gnome, {}};
        auto xdg = std::make_unique<DesktopPaths>(QProcessEnvironment::systemEnvironment());
        shareRoots = installedWallpaperRoots(*xdg);
        aerialCatalogCache = xdg->cacheDirectory() + QStringLiteral("/AerialCatalog");
        auto hostScreens = std::make_unique<HostScreens>();
        tools = std::make_unique<HostToolRunner>(*xdg);
        std::unique_ptr<SessionDesktopPictures> pictures;
        if (!session.kind) {
            pictures = std::make_unique<UnavailableDesktopPictures>(session.problem);
            canvasWindows = std::make_unique<NoCanvasWindowFactory>();
        } else {
            switch (*session.kind) {
            case DesktopKind::xfce: {
                monitorNames = std::make_unique<MonitorNames>(*hostScreens);
                currentWorkspace = std::make_unique<X11CurrentWorkspace>();
                pictures = std::make_unique<XfconfDesktopPictures>(
                    QDBusConnection::sessionBus(),
                    [names = monitorNames.get()](const Display& d) { return names->of(d); },
                    [workspace = currentWorkspace.get()] { return workspace->number(); });
                break;
            }
            case DesktopKind::x11:
                pictures = std::make_unique<RootPictureDesktopPictures>();
                break;
            case DesktopKind::plasma:
                pictures = buildPlasma(*xdg);
                break;
            default:
                pictures = std::make_unique<GSettingsDesktopPictures>(*session.kind);
                break;
            }
            if (session.kind == DesktopKind::gnome)
                serveGnomeShell();
            if (gnomeWayland)
                buildGnomeShell(*xdg);
            if (!canvasWindows)
                canvasWindows = std::make_unique<HostCanvasWindowFactory>(hostScreens.get());
        }
        const QString problem = pictures->problem();
        if (!problem.isEmpty()) {
            hostNotice = problem;
            std::fprintf(stderr, "Plindo: %s\n", qPrintable(problem));
        }
        sessionPictures = pictures.get();
        desktopPictures = std::move(pictures);
        logind = std::make_unique<LogindSession>(QDBusConnection::systemBus(),
                                                 qEnvironmentVariable("XDG_SESSION_ID"));
        workspace = std::make_unique<DesktopWorkspace>(*logind);
        battery = std::make_unique<UPowerBattery>(QDBusConnection::systemBus());
        x11::X11CoveredDisplays::Areas areas;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            areas = [screens = hostScreens.get()] {
                return x11::X11CoveredDisplays::areasOf(
                    [screens](const QScreen* screen) { return screens->numberOf(screen); });
            };
        auto desktopVisibility =
            std::make_unique<DesktopDisplayVisibility>(*logind, *battery, std::move(areas));
        QObject::connect(hostScreens.get(), &Screens::screensChanged, desktopVisibility.get(),
                         &DesktopDisplayVisibility::refresh);
        visibility = std::move(desktopVisibility);
        defaults =
            std::make_unique<HostUserDefaults>(xdg->settingsDirectory() + QLatin1Char('/') +
                                               HostUserDefaults::domain + QStringLiteral(".plist"));
        loginItems = std::make_unique<AutostartLoginItemService>(
            xdg->configHome(), QCoreApplication::applicationFilePath());
        activationPolicy = std::make_unique<DesktopActivationPolicy>();
        applicationEvents =
            std::make_unique<HostApplicationEvents>(nullptr, application.arguments());
        ScreenLockers::Sources lockerSources;
        if (session.kind == DesktopKind::xfce)
            lockerSources.lockCommand = [] {
                return ScreenLockers::xfceLockCommand(QDBusConnection::sessionBus());
            };
        lockers = std::make_unique<ScreenLockers>(std::move(lockerSources));
        systemInfo = std::make_unique<DesktopSystemInfo>(
            session.kind, [lockers = lockers.get()] { return lockers->withoutWallpaper(); });
        paths = std::move(xdg);
        screens = std::move(hostScreens);
        fillPlatform();
    }

    // GNOME Shell (Wayland or X11): Plindo's extension gives the menu a place in the top bar.
    void serveGnomeShell() {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        shellService = std::make_unique<gnome::GnomeShellService>(bus);
        if (const Result<void> published = shellService->publish(); !published)
            std::fprintf(stderr, "Plindo: %s\n",
                         qPrintable(published.error().localizedDescription()));
        shellExtension = std::make_unique<gnome::ShellExtension>(bus);
        shellExtension->refresh();
        shellService->setShownWhen([extension = shellExtension.get()] {
            return extension->state() == gnome::ShellExtension::State::enabled;
        });
    }

    // GNOME Shell on Wayland: the system wallpaper in GSettings as on X11, the desktop drawn by the
    // renderer Plindo's Shell extension starts.
    void buildGnomeShell(const desktop::DesktopPaths& xdg) {
        canvasWindows = std::make_unique<gnome::GnomeCanvasWindowFactory>(
            *shellService, [this]() -> gnome::GnomeCanvasWindowFactory::Choice {
                const std::optional<DesktopSource>& shown = switcher->canvas().content();
                if (!shown)
                    return {};
                return {shown->url(), shown->isVideo()};
            });
        shellDrawsDesktop = true;
        gnome::ShellExtension::installIfMissing(xdg.applicationSupportDirectory(), shareRoots,
                                                shellExtension->shellMajor());
    }

    // KDE Plasma: the locker's wallpaper is the system wallpaper, Plasma's desktop containments
    // are the canvas, and a movie on either side plays in Plindo's wallpaper plugin.
    std::unique_ptr<desktop::SessionDesktopPictures> buildPlasma(const desktop::DesktopPaths& xdg) {
        using namespace desktop;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        plasmaShell = std::make_unique<PlasmaShell>(bus);
        plasmaLocker = std::make_unique<KScreenLockerConfig>(*tools, xdg.configHome(), bus);
        plasmaDesktops = std::make_unique<PlasmaDesktops>(*plasmaShell, xdg.configHome());
        PlasmaCanvasWindowFactory::Hooks hooks;
        hooks.posterFor = [this](QUrl movie) { return posterOf(std::move(movie)); };
        hooks.ensureVideoPlugin = &ensurePlasmaPlugin;
        hooks.checkMovie = [](const QUrl& movie) -> Result<void> {
            const Result<QString> playable =
                PlasmaLiveLockScreen::playableMovie(movie, QStringLiteral("The desktop"));
            if (!playable)
                return playable.error();
            return Result<void>::success();
        };
        // Decoded as the canvas decodes it, so the picture handed over at an apply is the one
        // its windows show afterwards.
        hooks.decodePicture = [this](const QUrl& picture) {
            return WallpaperImageStore::decodeDownsampledImage(picture.toLocalFile(),
                                                               switcher->canvas().decodeSize());
        };
        canvasWindows = std::make_unique<PlasmaCanvasWindowFactory>(
            *plasmaDesktops, *plasmaLocker, xdg.cacheDirectory() + QStringLiteral("/Plasma"),
            std::move(hooks));
        auto pictures =
            std::make_unique<PlasmaDesktopPictures>(*plasmaLocker, *plasmaDesktops, bus);
        plasmaPictures = pictures.get();
        return pictures;
    }

    // The poster frame the catalog keeps for a movie, made on the thread pool when there is none
    // yet: the window's preview makes one too, but a movie applied while the window was never
    // shown (from the command line, or at a login start with the window hidden) has none.
    // Empty when none can be made.
    QCoro::Task<QUrl> posterOf(QUrl movie) const {
        if (!catalog || !movie.isLocalFile())
            co_return QUrl();
        QCoro::Task<std::optional<QUrl>> making =
            catalog->posterFrame(movie, QFileInfo(movie.path()).completeBaseName());
        const std::optional<QUrl> poster = co_await making;
        const QUrl still = poster.value_or(QUrl());
        co_return still;
    }

    // The lock side of Plasma's outside changes; the desktop side goes through the switcher's
    // own sweep (see PlasmaDesktopPictures).
    void adoptPlasmaLockChanges() {
        using namespace desktop;
        PlasmaLockAdoption::Hooks hooks;
        hooks.outsideChoice = [this] { return plasmaPictures->outsideLockChoice(); };
        hooks.keeping = [this] {
            return !switcher->isPaused() && switcher->hasValidChoices() &&
                   switcher->isReconciling();
        };
        hooks.settlesAt = [this] { return switcher->settlesAt(); };
        hooks.adopt = [this](const QUrl& url) {
            const std::optional<DesktopSource> desktop = switcher->savedDesktopSource();
            const Result<PlasmaWallpaper> locker = plasmaLocker->read();
            if (!desktop || !locker)
                return;
            const LoginSource login = locker->plugin == PlasmaWallpaper::videoPlugin
                                          ? LoginSource::video(url)
                                          : LoginSource::image(url);
            adoptLockChoice(switcher.get(), *desktop, login);
        };
        plasmaLockAdoption = std::make_unique<PlasmaLockAdoption>(
            clock, scheduler, std::move(hooks),
            PlasmaLockAdoption::Timing{WallpaperSwitcher::sweepPeriod,
                                       WallpaperSwitcher::adoptionConfirmation});
        QObject::connect(plasmaPictures, &SessionDesktopPictures::changed, plasmaLockAdoption.get(),
                         &PlasmaLockAdoption::noticeChange);
        plasmaLockAdoption->start();
    }

    // The window's notice: why this session cannot keep the pair, else a locker of the session
    // that will not show the lock picture. Looked at again now and then: at login a locker may
    // start after Plindo.
    void refreshSessionNotice() {
        QString notice = hostNotice;
        if (notice.isEmpty() && shellDrawsDesktop)
            notice = shellExtension->notice();
        if (notice.isEmpty() && lockers)
            if (const QString locker = lockers->withoutWallpaper(); !locker.isEmpty())
                notice = desktop::ScreenLockers::notice(locker);
        if (notice == sessionNotice)
            return;
        if (!notice.isEmpty() && notice != hostNotice)
            std::fprintf(stderr, "Plindo: %s\n", qPrintable(notice));
        sessionNotice = notice;
        mainWindow->model()->setSessionNotice(notice);
    }

    void fillPlatform() {
        platform.screens = screens.get();
        platform.desktopPictures = desktopPictures.get();
        platform.workspace = workspace.get();
        platform.systemInfo = systemInfo.get();
        platform.paths = paths.get();
        platform.tools = tools.get();
        platform.defaults = defaults.get();
        platform.loginItems = loginItems.get();
        platform.activationPolicy = activationPolicy.get();
        platform.applicationEvents = applicationEvents.get();
    }

    // The stand-in host's root and state; none on the desktop host.
    std::unique_ptr<HostRoot> root;
    std::unique_ptr<HostState> state;
    // The desktop host's session and services; empty on the stand-in host.
    desktop::DesktopSession session;
    std::unique_ptr<MonitorNames> monitorNames;
    std::unique_ptr<desktop::X11CurrentWorkspace> currentWorkspace;
    std::unique_ptr<desktop::LogindSession> logind;
    std::unique_ptr<desktop::UPowerBattery> battery;
    desktop::SessionDesktopPictures* sessionPictures = nullptr;
    // Where the desktop host finds installed wallpapers: the user's data folder, then the system's.
    QStringList shareRoots;
    // Where the desktop host keeps the fetched copy of the user's remote aerial catalog.
    QString aerialCatalogCache;
    // GNOME Shell's parts on Wayland; empty elsewhere.
    std::unique_ptr<gnome::GnomeShellService> shellService;
    std::unique_ptr<gnome::ShellExtension> shellExtension;
    // Whether the desktop is drawn by the Shell's extension (GNOME on Wayland).
    bool shellDrawsDesktop = false;
    // KDE Plasma's parts; empty elsewhere.
    std::unique_ptr<desktop::PlasmaShell> plasmaShell;
    std::unique_ptr<desktop::KScreenLockerConfig> plasmaLocker;
    std::unique_ptr<desktop::PlasmaDesktops> plasmaDesktops;
    desktop::PlasmaDesktopPictures* plasmaPictures = nullptr;
    std::unique_ptr<desktop::PlasmaLockAdoption> plasmaLockAdoption;
    std::unique_ptr<desktop::ScreenLockers> lockers;
    // Why this session cannot keep the pair, for the window's status line; empty when it can.
    QString hostNotice;
    // What the status line says about the session now.
    QString sessionNotice;

    std::unique_ptr<SystemInfo> systemInfo;
    std::unique_ptr<Paths> paths;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<DesktopPictures> desktopPictures;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ToolRunner> tools;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<LoginItemService> loginItems;
    std::unique_ptr<ActivationPolicy> activationPolicy;
    std::unique_ptr<ApplicationEvents> applicationEvents;
    std::unique_ptr<CanvasWindowFactory> canvasWindows;
    DownloadSettings downloadSettings;
    SystemClock clock;
    QtScheduler scheduler;
    NotificationCenter notifications;
    x11::X11TaskbarEntries taskbar;
    x11::X11SystemTrayWatch systemTray;
    std::unique_ptr<DisplayVisibility> visibility;
    Platform platform;

    WallpaperImageStore images;
    std::unique_ptr<SystemWallpaperCatalog> catalog;
    std::unique_ptr<WallpaperDownloadCenter> downloads;
    std::unique_ptr<LiveWallpaperManager> live;
    std::unique_ptr<PlasmaLiveLockScreen> plasmaLive;
    std::unique_ptr<WallpaperSwitcher> switcher;
    std::unique_ptr<LoginItemManager> loginItemManager;
    std::unique_ptr<DockIconManager> dockIcon;
    std::unique_ptr<MenuBarManager> menuBar;
    std::unique_ptr<AppShellServices> shell;
    std::unique_ptr<SwitcherPairBackend> menuPair;
    std::unique_ptr<FontRegistrar> fonts;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<AppInstanceCommands> commands;
    // Stopped before the window and the scheduler go.
    std::unique_ptr<RepeatingTimer> lockerCheck;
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
    // The shipped faces: the installed resources ("Fonts" in them first), then the user's and the
    // system's font folders as the host places them.
    const QString resources =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/plindo/Resources");
    p.fonts = std::make_unique<FontRegistrar>(
        QStringList{resources + QStringLiteral("/Fonts"), resources}, p.paths->homeDirectory(),
        p.paths->system(QStringLiteral("/Library/Fonts/")));
    services.fonts = p.fonts.get();
    services.shortVersion = QCoreApplication::applicationVersion().isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(QCoreApplication::applicationVersion());
    p.mainWindow = std::make_unique<MainWindow>(services);
    p.refreshSessionNotice();
    if (p.lockers)
        p.lockerCheck = p.scheduler.every(std::chrono::seconds(30), p.mainWindow->model(),
                                          [&p] { p.refreshSessionNotice(); });
    if (p.shellExtension)
        QObject::connect(p.shellExtension.get(), &gnome::ShellExtension::changed,
                         p.mainWindow->model(), [&p] { p.refreshSessionNotice(); });
    if (p.plasmaShell) {
        // plasmashell may start after Plindo at login, and may restart: the notice follows it.
        auto* watcher = new QDBusServiceWatcher(
            desktop::PlasmaShell::service, QDBusConnection::sessionBus(),
            QDBusServiceWatcher::WatchForOwnerChange, p.mainWindow->model());
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, p.mainWindow->model(),
                         [&p] {
                             p.hostNotice = p.plasmaPictures->problem();
                             p.refreshSessionNotice();
                         });
    }

    AppDelegate::Steps steps;
    steps.registerQuitHandler = [&p] {
        QObject::connect(p.applicationEvents.get(), &ApplicationEvents::quitRequested,
                         p.delegate.get(), [&p] { p.delegate->handleQuitEvent(); });
    };
    steps.installStatusItem = [&p] { p.menuBar->install(); };
    steps.applyDockIcon = [&p] { p.dockIcon->apply(); };
    steps.reapplyAtLaunch = [&p] { p.switcher->reapplyAtLaunchIfNeeded(); };
    steps.attachToMainWindow = [&p] { p.menuBar->attachToMainWindowIfNeeded(); };
    steps.hasMainWindow = [&p] { return p.menuBar->mainWindow() != nullptr; };
    steps.launchedByUser = [&p] { return p.applicationEvents->launchedByUser(); };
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
        std::make_unique<AppInstanceCommands>(*p.menuPair, *p.screens, *p.desktopPictures,
                                              quitFromMenu, [&p] { p.menuBar->showMainWindow(); });
    p.commands->setNotice([&p] { return p.sessionNotice; });
}

PlindoApp::~PlindoApp() = default;

InstanceCommands& PlindoApp::instanceCommands() {
    return *parts_->commands;
}

Scheduler& PlindoApp::scheduler() {
    return parts_->scheduler;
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
