#include "platform/plasma/PlasmaHost.h"

#include "platform/desktop/DesktopPaths.h"
#include "platform/desktop/DesktopSessionNotice.h"
#include "platform/desktop/LockAdoption.h"
#include "platform/plasma/KScreenLockerConfig.h"
#include "platform/plasma/PlasmaCanvasWindowFactory.h"
#include "platform/plasma/PlasmaDesktopPictures.h"
#include "platform/plasma/PlasmaDesktops.h"
#include "platform/plasma/PlasmaLiveLockScreen.h"
#include "platform/plasma/PlasmaShell.h"
#include "platform/plasma/PlasmaWallpaper.h"
#include "platform/plasma/PlasmaWallpaperPackage.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

namespace plindo::desktop {

bool PlasmaHost::accepts(const HostSession& session) {
    return DesktopSession::choose(session.currentDesktop, session.sessionType, session.requested,
                                  session.platformName == QLatin1String("xcb"))
               .kind == DesktopKind::plasma;
}

std::unique_ptr<Host> PlasmaHost::make(const HostSession& session, HostNeeds needs) {
    return std::unique_ptr<Host>(new PlasmaHost(session, std::move(needs)));
}

Result<void> PlasmaHost::ensurePlugin() {
    const Result<QString> folder = PlasmaWallpaperPackage::forSession().ensureInstalled();
    if (!folder)
        return folder.error();
    return Result<void>::success();
}

PlasmaHost::PlasmaHost(const HostSession& session, HostNeeds needs)
    : DesktopHost(session, std::move(needs)) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString configHome = paths().configHome();
    shell_ = std::make_unique<PlasmaShell>(bus);
    locker_ = std::make_unique<KScreenLockerConfig>(*platform.tools, configHome, bus);
    desktops_ = std::make_unique<PlasmaDesktops>(*shell_, configHome);
    PlasmaCanvasWindowFactory::Hooks hooks;
    hooks.posterFor = this->needs().posterFor;
    hooks.ensureVideoPlugin = &ensurePlugin;
    hooks.checkMovie = [](const QUrl& movie) -> Result<void> {
        const Result<QString> playable =
            PlasmaLiveLockScreen::playableMovie(movie, QStringLiteral("The desktop"));
        if (!playable)
            return playable.error();
        return Result<void>::success();
    };
    // Decoded as the canvas decodes it, so the picture handed over at an apply is the one its
    // windows show afterwards.
    hooks.decodePicture = this->needs().decodePicture;
    canvas_ = std::make_unique<PlasmaCanvasWindowFactory>(
        *desktops_, *locker_,
        // The pictures stay on the desktop after Plindo quits, so they are kept with the app's
        // data, not in a cache that may be cleared under them.
        paths().applicationSupportDirectory() + QStringLiteral("/Plindo/Plasma"), std::move(hooks));
    pictures_ = std::make_unique<PlasmaDesktopPictures>(*locker_, *desktops_, bus);
    live_ = std::make_unique<PlasmaLiveLockScreen>(*locker_, *shell_, this->needs().posterFor,
                                                   &ensurePlugin);
    liveLockScreen = live_.get();
    finish(*pictures_, *canvas_);
}

PlasmaHost::~PlasmaHost() = default;

void PlasmaHost::start() {
    DesktopHost::start();
    // The lock side of Plasma's outside changes; the desktop side goes through the switcher's own
    // sweep (see PlasmaDesktopPictures).
    LockAdoption::Hooks hooks;
    hooks.outsideChoice = [this] { return pictures_->outsideLockChoice(); };
    hooks.keeping = needs().keepingPair;
    hooks.settlesAt = needs().settlesAt;
    hooks.adopt = [this](const QUrl& url) {
        const Result<PlasmaWallpaper> wallpaper = locker_->read();
        if (wallpaper)
            needs().adoptLockChoice(url, wallpaper->plugin == PlasmaWallpaper::videoPlugin);
    };
    adoption_ = std::make_unique<LockAdoption>(
        *platform.clock, *platform.scheduler, std::move(hooks),
        LockAdoption::Timing{needs().sweepPeriod, needs().adoptionConfirmation});
    QObject::connect(pictures_.get(), &SessionDesktopPictures::changed, adoption_.get(),
                     &LockAdoption::noticeChange);
    adoption_->start();

    // plasmashell may start after Plindo at login, and may restart: the notice follows it.
    shellWatcher_ =
        std::make_unique<QDBusServiceWatcher>(PlasmaShell::service, QDBusConnection::sessionBus(),
                                              QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(shellWatcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                     &sessionNotice(),
                     [this] { sessionNotice().setProblem(pictures_->problem()); });
}

} // namespace plindo::desktop
