#include "app/HostChooser.h"

#include "app/CommandLine.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/gnome/GnomeHost.h"
#include "platform/plasma/PlasmaHost.h"
#include "platform/standin/StandInHost.h"
#include "platform/wlroots/WlrootsHost.h"

#include <QGuiApplication>
#include <iterator>

namespace plindo {

namespace {

struct HostChoice {
    const char* name;
    HostAccepts accepts;
    HostFactory make;
};

// The hosts, asked in this order; the first that accepts the session serves it. A new desktop is a
// folder under platform/ and a line here, above the X11 desktops' host, which takes every session
// nobody else took and says why when it cannot serve it.
constexpr HostChoice hosts[] = {
    {"stand-in", &host::StandInHost::accepts, &host::StandInHost::make},
    {"plasma", &desktop::PlasmaHost::accepts, &desktop::PlasmaHost::make},
    {"sway", &wlroots::WlrootsHost::accepts, &wlroots::WlrootsHost::make},
    {"gnome", &gnome::GnomeHost::accepts, &gnome::GnomeHost::make},
    {"x11 desktops", &desktop::DesktopHost::accepts, &desktop::DesktopHost::make},
};

} // namespace

HostSession currentSession(const QStringList& arguments) {
    HostSession session;
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.requested = CommandLine::parse(arguments).session.value_or(QString());
    session.platformName = QGuiApplication::platformName();
    session.arguments = arguments;
    return session;
}

std::unique_ptr<Host> chooseHost(const HostSession& session, HostNeeds needs) {
    for (const HostChoice& choice : hosts)
        if (choice.accepts(session))
            return choice.make(session, std::move(needs));
    // The last host accepts every session.
    return std::prev(std::end(hosts))->make(session, std::move(needs));
}

} // namespace plindo
