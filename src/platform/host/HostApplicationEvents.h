#pragma once

#include "platform/ApplicationEvents.h"

#include <QStringList>

class QSocketNotifier;

namespace plindo::host {

class HostState;

// What stands in for the quit and open-application Apple Events on Linux. SIGTERM (log out,
// `plindo-host quit`), SIGHUP and SIGINT arrive through a self-pipe and a socket notifier, and the
// session manager's commit-data request likewise, as `quitRequested` on the main thread. A launch
// whose command line holds "--launched-at-login" (the autostart entry) is not a launch by the user.
//
// While it lives, the process id is recorded as the state's "appPid" so the host can address the
// running app. At most one instance per process: it owns the process's handlers of those signals.
class HostApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    HostApplicationEvents(HostState* state, const QStringList& arguments,
                          QObject* parent = nullptr);
    ~HostApplicationEvents() override;

    bool launchedByUser() const override { return launchedByUser_; }

private:
    void readSignal();

    HostState* state_;
    bool launchedByUser_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plindo::host
