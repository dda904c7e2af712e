#pragma once

#include "platform/Workspace.h"

namespace plindo::desktop {

class LogindSession;

// Wake on a Linux session: the end of a sleep is `didWake`, the end of a session lock (the
// displays come back from the locker) `screensDidWake`. Main thread.
class DesktopWorkspace : public Workspace {
    Q_OBJECT
public:
    explicit DesktopWorkspace(LogindSession& session, QObject* parent = nullptr);
};

} // namespace plindo::desktop
