#pragma once

#include "platform/DisplayVisibility.h"
#include "platform/x11/X11CoveredDisplays.h"

#include <memory>

namespace plindo::desktop {

class LogindSession;
class UPowerBattery;

// Who can see the displays in a real Linux session: covering windows from the X server, the lock
// and sleep from logind, the battery from UPower. A service that is missing reads as "seen".
// Main thread only.
class DesktopDisplayVisibility : public DisplayVisibility {
    Q_OBJECT
public:
    // `areas` gives the displays to watch for covering windows; without it (no X server) no
    // display reads as covered.
    DesktopDisplayVisibility(const LogindSession& logind, const UPowerBattery& battery,
                             x11::X11CoveredDisplays::Areas areas = {}, QObject* parent = nullptr);
    ~DesktopDisplayVisibility() override;

    QSet<quint32> coveredDisplays() const override;
    bool isLocked() const override;
    bool isAsleep() const override { return asleep_; }
    bool isOnBattery() const override;

    // Recomputes the covered displays (after the displays changed).
    void refresh();

private:
    void setAsleep(bool asleep);

    const LogindSession& logind_;
    const UPowerBattery& battery_;
    std::unique_ptr<x11::X11CoveredDisplays> covering_;
    bool asleep_ = false;
};

} // namespace plindo::desktop
