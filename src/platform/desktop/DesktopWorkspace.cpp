#include "platform/desktop/DesktopWorkspace.h"

#include "platform/desktop/LogindSession.h"

#include <cstdio>

namespace plindo::desktop {

DesktopWorkspace::DesktopWorkspace(LogindSession& session, QObject* parent) : Workspace(parent) {
    // One line each: rare events, and the way to tell from a log that a wake reached the app.
    connect(&session, &LogindSession::wokeFromSleep, this, [this] {
        std::fprintf(stderr, "Plindo: woke from sleep\n");
        emit didWake();
    });
    connect(&session, &LogindSession::unlocked, this, [this] {
        std::fprintf(stderr, "Plindo: the session was unlocked\n");
        emit screensDidWake();
    });
}

} // namespace plindo::desktop
