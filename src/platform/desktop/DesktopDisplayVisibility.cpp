/*
 * Folds the logind lock and sleep state, the UPower battery state and, when areas are given, X11
 * covering windows into one DisplayVisibility. Each source's change re-emits changed, and readers
 * then query the getters again.
 */
#include "platform/desktop/DesktopDisplayVisibility.h"

#include "platform/desktop/LogindSession.h"
#include "platform/desktop/UPowerBattery.h"

namespace plindo::desktop {

DesktopDisplayVisibility::DesktopDisplayVisibility(const LogindSession& logind,
                                                   const UPowerBattery& battery,
                                                   x11::X11CoveredDisplays::Areas areas,
                                                   QObject* parent)
    : DisplayVisibility(parent), logind_(logind), battery_(battery) {
    connect(&logind, &LogindSession::lockedChanged, this, &DisplayVisibility::changed);
    // The first read only matters when it finds the session locked.
    connect(&logind, &LogindSession::lockRead, this, [this](bool locked) {
        if (locked)
            emit changed();
    });
    // Sleep is tracked here rather than read from logind, and setAsleep emits only on a real
    // change.
    connect(&logind, &LogindSession::goingToSleep, this, [this] { setAsleep(true); });
    connect(&logind, &LogindSession::wokeFromSleep, this, [this] { setAsleep(false); });
    connect(&battery, &UPowerBattery::onBatteryChanged, this, &DisplayVisibility::changed);
    // Without areas, covering_ stays null, so coveredDisplays returns an empty set and refresh
    // does nothing.
    if (!areas)
        return;
    covering_ = std::make_unique<x11::X11CoveredDisplays>(std::move(areas));
    connect(covering_.get(), &x11::X11CoveredDisplays::changed, this, &DisplayVisibility::changed);
}

DesktopDisplayVisibility::~DesktopDisplayVisibility() = default;

QSet<quint32> DesktopDisplayVisibility::coveredDisplays() const {
    return covering_ ? covering_->covered() : QSet<quint32>();
}

bool DesktopDisplayVisibility::isLocked() const {
    return logind_.isLocked();
}

bool DesktopDisplayVisibility::isOnBattery() const {
    return battery_.isOnBattery();
}

void DesktopDisplayVisibility::refresh() {
    if (covering_)
        covering_->refresh();
}

void DesktopDisplayVisibility::setAsleep(bool asleep) {
    if (asleep == asleep_)
        return;
    asleep_ = asleep;
    emit changed();
}

} // namespace plindo::desktop
