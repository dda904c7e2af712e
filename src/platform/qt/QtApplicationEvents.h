#pragma once

#include "platform/ApplicationEvents.h"

#include <QStringList>

class QSocketNotifier;

namespace plindo::qt {

// What stands in for the quit and open-application Apple Events on Linux. SIGTERM (log out,
// `plindo-host quit`), SIGHUP and SIGINT arrive through a self-pipe and a socket notifier, and the
// session manager's commit-data request likewise, as `quitRequested` on the main thread. A launch
// whose command line holds "--launched-at-login" (the autostart entry) is not a launch by the user.
//
// At most one instance per process: it owns the process's handlers of those signals.
class QtApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    explicit QtApplicationEvents(const QStringList& arguments, QObject* parent = nullptr);
    ~QtApplicationEvents() override;

    bool launchedByUser() const override { return launchedByUser_; }

private:
    void readSignal();

    bool launchedByUser_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plindo::qt
