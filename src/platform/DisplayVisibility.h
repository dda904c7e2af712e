#pragma once

#include <QObject>
#include <QSet>

namespace plindo {

// Whether anyone can see the displays now: which displays a window of another application hides,
// whether the session is locked or the machine asleep, and whether it runs on battery. Read and
// delivered on the main thread; `changed` follows any change of them. A source the system does not
// offer reads as "seen" (not covered, not locked, on mains). Abstract so tests can cover and
// uncover displays at will.
class DisplayVisibility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Display numbers whose whole desktop area other applications' windows hide.
    virtual QSet<quint32> coveredDisplays() const = 0;
    virtual bool isLocked() const = 0;
    virtual bool isAsleep() const = 0;
    virtual bool isOnBattery() const = 0;

signals:
    void changed();
};

} // namespace plindo
