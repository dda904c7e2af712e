#pragma once

#include "platform/DisplayVisibility.h"

#include <QString>
#include <functional>
#include <optional>

namespace plindo::wlroots {

class SwayIpc;

// Who can see the displays under sway: the covering windows from sway's tree (looked at again on
// every window and workspace event, and by `refresh` when the outputs change), the lock, sleep and
// battery from `session` (the session services' own visibility). A sway that does not answer leaves
// every display seen. Main thread only.
class SwayDisplayVisibility : public DisplayVisibility {
    Q_OBJECT
public:
    // `numberOf` gives the display number of an output by its name.
    using OutputNumber = std::function<std::optional<quint32>(const QString& output)>;

    SwayDisplayVisibility(SwayIpc& ipc, DisplayVisibility& session, OutputNumber numberOf,
                          QObject* parent = nullptr);

    QSet<quint32> coveredDisplays() const override { return covered_; }
    bool isLocked() const override { return session_.isLocked(); }
    bool isAsleep() const override { return session_.isAsleep(); }
    bool isOnBattery() const override { return session_.isOnBattery(); }

    // Reads sway's tree again.
    void refresh();

private:
    SwayIpc& ipc_;
    DisplayVisibility& session_;
    OutputNumber numberOf_;
    QSet<quint32> covered_;
};

} // namespace plindo::wlroots
