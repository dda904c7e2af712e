/*
 * Builds the GNOME host. It decides whether a session is GNOME on Wayland or on X11, publishes the
 * Shell service and tracks the extension. It picks the canvas by session type: the extension-fed
 * GnomeCanvasWindowFactory on Wayland and the Qt window canvas on X11. The status line is rebuilt
 * from the pictures' problem and the extension's notice, once at construction and on every
 * extension change after start.
 */
#include "platform/gnome/GnomeHost.h"

#include "platform/desktop/DesktopPaths.h"
#include "platform/desktop/DesktopSessionNotice.h"
#include "platform/desktop/GSettingsDesktopPictures.h"
#include "platform/gnome/GnomeCanvasWindowFactory.h"
#include "platform/gnome/GnomeShellService.h"
#include "platform/gnome/GnomeWaylandSession.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/qt/QtCanvasWindowFactory.h"

#include <QDBusConnection>
#include <cstdio>

namespace plindo::gnome {

namespace {

bool onWayland(const HostSession& session) {
    return GnomeWaylandSession::accepts(session.currentDesktop, session.sessionType,
                                        session.requested);
}

bool onX11(const HostSession& session) {
    // Asks the shared desktop chooser, telling it whether Qt runs on xcb, and takes the session
    // only when it picks GNOME.
    return desktop::DesktopSession::choose(session.currentDesktop, session.sessionType,
                                           session.requested,
                                           session.platformName == QLatin1String("xcb"))
               .kind == desktop::DesktopKind::gnome;
}

} // namespace

bool GnomeHost::accepts(const HostSession& session) {
    return onWayland(session) || onX11(session);
}

std::unique_ptr<Host> GnomeHost::make(const HostSession& session, HostNeeds needs) {
    const bool wayland = onWayland(session);
    return std::unique_ptr<Host>(new GnomeHost(session, wayland, std::move(needs)));
}

GnomeHost::GnomeHost(const HostSession& session, bool wayland, HostNeeds needs)
    : DesktopHost(session, desktop::DesktopSession{desktop::DesktopKind::gnome, {}},
                  std::move(needs)),
      wayland_(wayland) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    service_ = std::make_unique<GnomeShellService>(bus);
    // A failed publish is only printed to stderr; construction goes on and the host still comes
    // up.
    if (const Result<void> published = service_->publish(); !published)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(published.error().localizedDescription()));
    extension_ = std::make_unique<ShellExtension>(bus);
    // The answer arrives asynchronously, and until it does the extension's notice stays empty.
    extension_->refresh();
    service_->setShownWhen([extension = extension_.get()] {
        return extension->state() == ShellExtension::State::enabled;
    });
    platform.outsideMenu = service_.get();

    pictures_ = std::make_unique<desktop::GSettingsDesktopPictures>(desktop::DesktopKind::gnome);
    if (wayland_) {
        canvas_ = std::make_unique<GnomeCanvasWindowFactory>(
            *service_, [shows = this->needs().canvasShows]() -> GnomeCanvasWindowFactory::Choice {
                if (!shows)
                    return {};
                const HostNeeds::Shown shown = shows();
                return {shown.url, shown.video};
            });
        const InstalledWallpapers& installed = *installedWallpapers;
        // The Shell's major version picks which bundled extension format is copied when none is
        // installed yet.
        ShellExtension::installIfMissing(paths().applicationSupportDirectory(), installed.roots,
                                         extension_->shellMajor());
    } else {
        canvas_ = std::make_unique<qt::QtCanvasWindowFactory>(qtScreens());
    }
    finish(*pictures_, *canvas_);
    refreshNotice();
}

GnomeHost::~GnomeHost() = default;

void GnomeHost::refreshNotice() {
    QString problem = pictures_->problem();
    // A pictures problem wins. The extension's notice is used only on Wayland, and only when the
    // pictures report none.
    if (problem.isEmpty() && wayland_)
        problem = extension_->notice();
    sessionNotice().setProblem(problem);
}

void GnomeHost::start() {
    DesktopHost::start();
    // The session notice is the connection's context, so the link ends if that object goes away
    // first.
    QObject::connect(extension_.get(), &ShellExtension::changed, &sessionNotice(),
                     [this] { refreshNotice(); });
}

} // namespace plindo::gnome
