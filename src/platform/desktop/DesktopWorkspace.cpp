#include "platform/desktop/DesktopWorkspace.h"

#include "platform/desktop/LogindSession.h"

namespace plindo::desktop {

DesktopWorkspace::DesktopWorkspace(LogindSession& session, QObject* parent) : Workspace(parent) {
    connect(&session, &LogindSession::wokeFromSleep, this, &Workspace::didWake);
    connect(&session, &LogindSession::unlocked, this, &Workspace::screensDidWake);
}

} // namespace plindo::desktop
