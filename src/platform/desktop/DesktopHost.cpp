/*
 * Assembles the platform services of a Linux desktop session and picks its wallpaper store and
 * canvas. The constructor builds the session services and fills the platform table. make then
 * calls buildStore, which picks a store by the session's desktop kind and, under a LightDM greeter
 * with a shared folder, wraps it in GreeterBackground, BackdropCanvasWindowFactory and
 * GreeterDesktopPictures. Whichever path wins calls finish once to publish the store and canvas.
 * start comes afterwards: it starts the session notice, starts lock adoption when the greeter
 * store is in use, and forwards the store's changed signal to needs_.outsideChange.
 */
#include "platform/desktop/DesktopHost.h"

#include "platform/NotificationCenter.h"
#include "platform/desktop/AutostartLoginItemService.h"
#include "platform/desktop/BackdropCanvasWindowFactory.h"
#include "platform/desktop/DesktopActivationPolicy.h"
#include "platform/desktop/DesktopDisplayVisibility.h"
#include "platform/desktop/DesktopIcons.h"
#include "platform/desktop/DesktopPaths.h"
#include "platform/desktop/DesktopSessionNotice.h"
#include "platform/desktop/DesktopSystemInfo.h"
#include "platform/desktop/DesktopWorkspace.h"
#include "platform/desktop/GSettingsDesktopPictures.h"
#include "platform/desktop/GreeterBackground.h"
#include "platform/desktop/GreeterDesktopPictures.h"
#include "platform/desktop/LockAdoption.h"
#include "platform/desktop/LogindSession.h"
#include "platform/desktop/MonitorNames.h"
#include "platform/desktop/NoCanvasWindowFactory.h"
#include "platform/desktop/RootPictureDesktopPictures.h"
#include "platform/desktop/ScreenLockers.h"
#include "platform/desktop/UPowerBattery.h"
#include "platform/desktop/UnavailableDesktopPictures.h"
#include "platform/desktop/XfconfDesktopPictures.h"
#include "platform/qt/PlistUserDefaults.h"
#include "platform/qt/QtApplicationEvents.h"
#include "platform/qt/QtCanvasWindowFactory.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtToolRunner.h"
#include "platform/qt/SystemClock.h"
#include "platform/x11/X11CoveredDisplays.h"
#include "platform/x11/X11CurrentWorkspace.h"
#include "platform/x11/X11SystemTrayWatch.h"
#include "platform/x11/X11TaskbarEntries.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcessEnvironment>
#include <cstdio>
#include <unistd.h>

namespace plindo::desktop {

namespace {

// The last argument is true only under Qt's xcb platform, that is, an X11 connection.
DesktopSession sessionOf(const HostSession& session) {
    return DesktopSession::choose(session.currentDesktop, session.sessionType, session.requested,
                                  session.platformName == QLatin1String("xcb"));
}

// The folders installed wallpapers live under, after the XDG base directories: the user's data
// folder, then each of $XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
QStringList installedWallpaperRoots(const DesktopPaths& xdg) {
    // The user's folder always comes first and is never dropped by the duplicate check.
    QStringList roots{xdg.applicationSupportDirectory()};
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the two defaults.
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (QString folder : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are to be ignored.
        if (!QDir::isAbsolutePath(folder))
            continue;
        // Trailing slashes are trimmed so that /usr/share/ and /usr/share dedupe, and the size
        // check keeps a bare / as it is. Example: "/opt/x/:relative::/usr/share" gives the user
        // folder, /opt/x and /usr/share.
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        if (!roots.contains(folder))
            roots.append(folder);
    }
    return roots;
}

} // namespace

bool DesktopHost::accepts(const HostSession&) {
    return true;
}

std::unique_ptr<Host> DesktopHost::make(const HostSession& session, HostNeeds needs) {
    // buildStore runs here, after construction, so a derived host built through the protected
    // constructors skips the X11 stores and calls finish itself.
    std::unique_ptr<DesktopHost> host(new DesktopHost(session, std::move(needs)));
    host->buildStore();
    return host;
}

DesktopHost::DesktopHost(const HostSession& session, HostNeeds needs,
                         std::function<QString()> lockCommand)
    : DesktopHost(session, sessionOf(session), std::move(needs), std::move(lockCommand)) {}

DesktopHost::DesktopHost(const HostSession& session, DesktopSession desktop, HostNeeds needs,
                         std::function<QString()> lockCommand)
    : session_(std::move(desktop)), needs_(std::move(needs)),
      clock_(std::make_unique<qt::SystemClock>()), scheduler_(std::make_unique<qt::QtScheduler>()),
      notifications_(std::make_unique<NotificationCenter>()),
      taskbar_(std::make_unique<x11::X11TaskbarEntries>()),
      systemTray_(std::make_unique<x11::X11SystemTrayWatch>()) {
    paths_ = std::make_unique<DesktopPaths>(QProcessEnvironment::systemEnvironment());
    installedWallpapers =
        InstalledWallpapers{installedWallpaperRoots(*paths_),
                            paths_->cacheDirectory() + QStringLiteral("/AerialCatalog")};
    screens_ = std::make_unique<qt::QtScreens>();
    tools_ = std::make_unique<qt::QtToolRunner>(*paths_);
    logind_ = std::make_unique<LogindSession>(QDBusConnection::systemBus(),
                                              qEnvironmentVariable("XDG_SESSION_ID"));
    workspace_ = std::make_unique<DesktopWorkspace>(*logind_);
    battery_ = std::make_unique<UPowerBattery>(QDBusConnection::systemBus());
    x11::X11CoveredDisplays::Areas areas;
    // Covering windows are only watched on X11; elsewhere areas stays empty and no display reads
    // as covered.
    if (session.platformName == QLatin1String("xcb"))
        areas = [screens = screens_.get()] {
            return x11::X11CoveredDisplays::areasOf(
                [screens](const QScreen* screen) { return screens->numberOf(screen); });
        };
    visibility_ = std::make_unique<DesktopDisplayVisibility>(*logind_, *battery_, std::move(areas));
    // Display changes trigger refresh, so the covered set follows added or removed screens.
    QObject::connect(screens_.get(), &Screens::screensChanged, visibility_.get(),
                     &DesktopDisplayVisibility::refresh);
    defaults_ = std::make_unique<qt::PlistUserDefaults>(
        paths_->settingsDirectory() + QLatin1Char('/') + qt::PlistUserDefaults::domain +
        QStringLiteral(".plist"));
    loginItems_ = std::make_unique<AutostartLoginItemService>(
        paths_->configHome(), QCoreApplication::applicationFilePath());
    activationPolicy_ = std::make_unique<DesktopActivationPolicy>();
    applicationEvents_ = std::make_unique<qt::QtApplicationEvents>(session.arguments);
    ScreenLockers::Sources lockerSources;
    lockerSources.lockCommand = std::move(lockCommand);
    // A given lock command wins; only XFCE falls back to asking xfconf on the session bus.
    if (!lockerSources.lockCommand && session_.kind == DesktopKind::xfce)
        lockerSources.lockCommand = [] {
            return ScreenLockers::xfceLockCommand(QDBusConnection::sessionBus());
        };
    // Set once, before the first look: the greeter's picture is kept from `buildStore` on.
    lockerSources.greeterShowsPicture = [this] { return greeter_ != nullptr; };
    lockers_ = std::make_unique<ScreenLockers>(std::move(lockerSources));
    systemInfo_ = std::make_unique<DesktopSystemInfo>(
        session_.kind, [lockers = lockers_.get()] { return lockers->withoutWallpaper(); });
    notice_ = std::make_unique<DesktopSessionNotice>(*lockers_, *scheduler_);

    // Fills every platform slot except desktopPictures, which finish sets together with
    // canvasWindows once the store is chosen.
    platform.screens = screens_.get();
    platform.workspace = workspace_.get();
    platform.systemInfo = systemInfo_.get();
    platform.paths = paths_.get();
    platform.tools = tools_.get();
    platform.defaults = defaults_.get();
    platform.loginItems = loginItems_.get();
    platform.activationPolicy = activationPolicy_.get();
    platform.applicationEvents = applicationEvents_.get();
    platform.clock = clock_.get();
    platform.scheduler = scheduler_.get();
    platform.notifications = notifications_.get();
    platform.taskbar = taskbar_.get();
    platform.systemTray = systemTray_.get();
    platform.visibility = visibility_.get();
    notice = notice_.get();
}

DesktopHost::~DesktopHost() = default;

const qt::QtScreens* DesktopHost::qtScreens() const {
    return screens_.get();
}

void DesktopHost::buildStore() {
    // An unserved session still gets a store and a canvas: the unavailable store carries
    // session_.problem, which finish shows on the status line and on stderr.
    if (!session_.kind) {
        ownPictures_ = std::make_unique<UnavailableDesktopPictures>(session_.problem);
        ownCanvas_ = std::make_unique<NoCanvasWindowFactory>();
    } else {
        // XFCE resolves monitors by name and reads the current workspace, plain X11 uses the root
        // window's picture, and every other known kind goes to GSettings.
        switch (*session_.kind) {
        case DesktopKind::xfce:
            monitorNames_ = std::make_unique<MonitorNames>(*screens_);
            currentWorkspace_ = std::make_unique<x11::X11CurrentWorkspace>();
            ownPictures_ = std::make_unique<XfconfDesktopPictures>(
                QDBusConnection::sessionBus(),
                [names = monitorNames_.get()](const Display& d) { return names->of(d); },
                [workspace = currentWorkspace_.get()] { return workspace->number(); });
            break;
        case DesktopKind::x11:
            ownPictures_ = std::make_unique<RootPictureDesktopPictures>();
            break;
        default:
            ownPictures_ = std::make_unique<GSettingsDesktopPictures>(*session_.kind);
            break;
        }
        ownCanvas_ = std::make_unique<qt::QtCanvasWindowFactory>(screens_.get());
        // When the greeter store takes over it has already called finish, so returning here keeps
        // a second finish from overwriting it with the bare store.
        if (buildGreeterStore(*ownPictures_, *ownCanvas_))
            return;
    }
    finish(*ownPictures_, *ownCanvas_);
}

bool DesktopHost::buildGreeterStore(SessionDesktopPictures& backdrop,
                                    CanvasWindowFactory& windows) {
    // GNOME's and Cinnamon's own lock screens show the desktop's background, whatever the greeter
    // shows; XFCE, MATE and plain window managers lock with light-locker under LightDM.
    const DesktopKind kind = *session_.kind;
    if (kind != DesktopKind::xfce && kind != DesktopKind::mate && kind != DesktopKind::x11)
        return false;
    const QString folder = GreeterBackground::sharedFolder(
        qEnvironmentVariable("XDG_GREETER_DATA_DIR"), QStringLiteral("/var/lib/lightdm-data"),
        systemInfo_->userName());
    // No shared greeter folder for this user means no greeter store; the caller then finishes with
    // the bare store.
    if (folder.isEmpty())
        return false;
    // Uses the decoder from needs_ when one is given; otherwise QImage loads the file, and a null
    // image becomes a platform error naming the file.
    auto decode = [decode = needs_.decodePicture](const QString& file) -> Result<QImage> {
        if (decode)
            return decode(QUrl::fromLocalFile(file));
        const QImage image(file);
        if (image.isNull())
            return Error::platform(QStringLiteral("Plindo can't read the picture ") + file);
        return image;
    };
    auto greeter = std::make_unique<GreeterBackground>(QDBusConnection::systemBus(), ::getuid(),
                                                       folder, std::move(decode));
    // A greeter with a problem is dropped before greeter_ is set, so greeterShowsPicture keeps
    // returning false.
    if (!greeter->problem().isEmpty())
        return false;
    greeter_ = std::move(greeter);
    DesktopIcons::Sources iconSources;
    // Only XFCE gets the xfdesktop style source; for other kinds the icon drawer is found from the
    // processes alone.
    if (kind == DesktopKind::xfce)
        iconSources.xfdesktopIconStyle = [] {
            return DesktopIcons::xfdesktopIconStyle(QDBusConnection::sessionBus());
        };
    icons_ = std::make_unique<DesktopIcons>(std::move(iconSources));
    BackdropCanvasWindowFactory::Hooks hooks;
    hooks.posterFor = needs_.posterFor;
    hooks.iconsDrawer = [icons = icons_.get()] { return icons->drawer(); };
    // The hook reads backdropCanvas_ when it fires, and the canvas calls it only from
    // setMovieShown, after backdropCanvas_ has been assigned.
    hooks.noticeChanged = [this] { notice_->setCanvasNotice(backdropCanvas_->notice()); };
    // The backdrop canvas wraps the bare store and the bare Qt canvas passed in, and saves its
    // pictures under Plindo/Desktop in the application support folder.
    backdropCanvas_ = std::make_unique<BackdropCanvasWindowFactory>(
        backdrop, *screens_, windows,
        paths_->applicationSupportDirectory() + QStringLiteral("/Plindo/Desktop"),
        std::move(hooks));
    // Built last, since it takes references to the greeter, the backdrop canvas and the screens.
    greeterPictures_ =
        std::make_unique<GreeterDesktopPictures>(*greeter_, backdrop, *backdropCanvas_, *screens_);
    finish(*greeterPictures_, *backdropCanvas_);
    return true;
}

void DesktopHost::finish(SessionDesktopPictures& pictures, CanvasWindowFactory& canvas) {
    pictures_ = &pictures;
    // pictures_ is kept for start's signal connection; platform and canvasWindows are what the
    // rest of the program reads.
    platform.desktopPictures = &pictures;
    canvasWindows = &canvas;
    // A store with a problem is reported both on the status line, through the notice, and on
    // stderr.
    if (const QString problem = pictures.problem(); !problem.isEmpty()) {
        notice_->setProblem(problem);
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(problem));
    }
}

void DesktopHost::start() {
    notice_->start();
    // Lock adoption exists only when buildGreeterStore succeeded.
    if (greeterPictures_) {
        // The lock side of outside changes; the desktop side goes through the switcher's sweep
        // (see GreeterDesktopPictures).
        LockAdoption::Hooks hooks;
        hooks.outsideChoice = [this] { return greeterPictures_->outsideLockChoice(); };
        hooks.keeping = needs_.keepingPair;
        hooks.settlesAt = needs_.settlesAt;
        hooks.adopt = [this](const QUrl& url) { needs_.adoptLockChoice(url, false); };
        lockAdoption_ = std::make_unique<LockAdoption>(
            *platform.clock, *platform.scheduler, std::move(hooks),
            LockAdoption::Timing{needs_.sweepPeriod, needs_.adoptionConfirmation});
        // Each changed signal from the greeter store reaches noticeChange.
        QObject::connect(greeterPictures_.get(), &SessionDesktopPictures::changed,
                         lockAdoption_.get(), &LockAdoption::noticeChange);
        lockAdoption_->start();
    }
    // A change from anywhere else (the desktop's settings, another app) is looked at soon, rather
    // than at the next periodic sweep.
    QObject::connect(pictures_, &SessionDesktopPictures::changed, pictures_,
                     [this] { scheduler_->post(pictures_, [this] { needs_.outsideChange(); }); });
}

} // namespace plindo::desktop
