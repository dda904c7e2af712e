/*
 * Builds the sway host. A sway IPC connection feeds both sway's own background and the
 * covering-window tracker, swaylock's config serves as the wallpaper store, and layer-shell
 * windows draw the canvas, whose shown pictures and movies are passed on to sway's background. The
 * IPC connection is created first because later members hold references to it, and `finish` runs
 * only once every piece exists. `start` then adds the lock adoption, which asks
 * `outsideLockChoice` for outside changes.
 */
#include "platform/wlroots/WlrootsHost.h"

#include "platform/desktop/DesktopPaths.h"
#include "platform/desktop/LockAdoption.h"
#include "platform/desktop/ScreenLockers.h"
#include "platform/qt/QtScreens.h"
#include "platform/wayland/LayerShellCanvasWindowFactory.h"
#include "platform/wlroots/SwayBackground.h"
#include "platform/wlroots/SwayDisplayVisibility.h"
#include "platform/wlroots/SwayIpc.h"
#include "platform/wlroots/SwaySession.h"
#include "platform/wlroots/SwaySystemInfo.h"
#include "platform/wlroots/SwayidleLockCommand.h"
#include "platform/wlroots/SwaylockConfig.h"
#include "platform/wlroots/SwaylockDesktopPictures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cstdio>

namespace plindo::wlroots {

bool WlrootsHost::accepts(const HostSession& session) {
    return session.platformName == QLatin1String("wayland") &&
           SwaySession::accepts(session.currentDesktop, session.sessionType, session.requested);
}

std::unique_ptr<Host> WlrootsHost::make(const HostSession& session, HostNeeds needs) {
    // Plain `new` is used because the constructor is private and out of reach of
    // `std::make_unique`.
    return std::unique_ptr<Host>(new WlrootsHost(session, std::move(needs)));
}

WlrootsHost::WlrootsHost(const HostSession& session, HostNeeds needs)
    : DesktopHost(session, std::move(needs), [] { return SwayidleLockCommand::in(); }) {
    ipc_ = std::make_unique<SwayIpc>(SwayIpc::socketFromEnvironment());
    // A failed subscription is only logged; the host goes on without sway's window and workspace
    // events.
    if (const Result<void> subscribed =
            ipc_->subscribe({QStringLiteral("window"), QStringLiteral("workspace")});
        !subscribed)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(subscribed.error().localizedDescription()));
    background_ =
        std::make_unique<SwayBackground>(*ipc_, paths().cacheDirectory() + QStringLiteral("/sway"));
    wayland::LayerShellCanvasWindowFactory::Shown shown;
    shown.picture = [this](const QImage& image) { showBackground(image); };
    shown.movie = [this](const QUrl& movie) { showBackground(movie); };
    // Each time a canvas surface appears, sway's background is told to keep below it.
    shown.surface = [this] { background_->keepBelow(); };
    canvas_ = std::make_unique<wayland::LayerShellCanvasWindowFactory>(screens(), shown);
    pictures_ = std::make_unique<SwaylockDesktopPictures>(
        SwaylockConfig(paths().configHome(), paths().homeDirectory()));

    // Covering windows from sway's tree; the lock, sleep and battery from the session's services.
    visibility_ = std::make_unique<SwayDisplayVisibility>(
        *ipc_, *platform.visibility,
        [screens = &screens()](const QString& output) -> std::optional<quint32> {
            // Maps a sway output name to a display number by finding the Qt screen with the same
            // name; an output with no such screen gets no number.
            for (QScreen* screen : QGuiApplication::screens())
                if (screen->name() == output)
                    return screens->numberOf(screen);
            return std::nullopt;
        });
    QObject::connect(&screens(), &Screens::screensChanged, visibility_.get(),
                     &SwayDisplayVisibility::refresh);
    // The previous visibility source was handed to `SwayDisplayVisibility` above, so it has to be
    // read before this line replaces it with the sway one.
    platform.visibility = visibility_.get();
    systemInfo_ = std::make_unique<SwaySystemInfo>(
        [lockers = &lockers()] { return lockers->withoutWallpaper(); });
    platform.systemInfo = systemInfo_.get();
    finish(*pictures_, *canvas_);
}

WlrootsHost::~WlrootsHost() = default;

void WlrootsHost::start() {
    DesktopHost::start();
    // The lock side of outside changes; the desktop side goes through the switcher's own sweep
    // (see SwaylockDesktopPictures). swaylock shows pictures only.
    desktop::LockAdoption::Hooks hooks;
    hooks.outsideChoice = [this] { return pictures_->outsideLockChoice(); };
    hooks.keeping = needs().keepingPair;
    hooks.settlesAt = needs().settlesAt;
    hooks.adopt = [this](const QUrl& url) { needs().adoptLockChoice(url, false); };
    adoption_ = std::make_unique<desktop::LockAdoption>(
        *platform.clock, *platform.scheduler, std::move(hooks),
        desktop::LockAdoption::Timing{needs().sweepPeriod, needs().adoptionConfirmation});
    // Besides its own timing, the adoption is told whenever the config file watcher reports a
    // change.
    QObject::connect(pictures_.get(), &desktop::SessionDesktopPictures::changed, adoption_.get(),
                     &desktop::LockAdoption::noticeChange);
    adoption_->start();
}

void WlrootsHost::showBackground(const QImage& image) {
    if (const Result<void> shown = background_->show(image); !shown)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(shown.error().localizedDescription()));
}

// `movie` is taken by value so the coroutine holds its own copy across the suspension.
QCoro::Task<void> WlrootsHost::showBackground(QUrl movie) {
    // The coroutine may resume after the host is gone. The guard on `background_` is null then,
    // and the poster is dropped instead of shown.
    QPointer<QObject> guard(background_.get());
    QCoro::Task<QUrl> making = needs().posterFor(std::move(movie));
    const QUrl poster = co_await making;
    // Only a poster that is a local file is shown; any other result shows nothing.
    if (guard && poster.isLocalFile())
        showBackground(QImage(poster.toLocalFile()));
}

} // namespace plindo::wlroots
