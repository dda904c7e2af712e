#pragma once

#include "platform/qt/QtApplicationEvents.h"

namespace plindo::host {

class HostState;

// The application events, and while they live the process id recorded as the state's "appPid", so
// that the host (`plindo-host quit`) can address the running app.
class StandInApplicationEvents : public qt::QtApplicationEvents {
    Q_OBJECT
public:
    StandInApplicationEvents(HostState& state, const QStringList& arguments,
                             QObject* parent = nullptr);
    ~StandInApplicationEvents() override;

private:
    HostState& state_;
};

} // namespace plindo::host
