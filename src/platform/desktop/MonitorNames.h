#pragma once

#include "platform/Screens.h"

#include <QHash>
#include <QMutex>

namespace plindo::qt {
class QtScreens;
}

namespace plindo::desktop {

// Each display's output name, for xfconf's per-monitor keys. Kept on the main thread from the Qt
// screens and read from any thread.
class MonitorNames {
public:
    explicit MonitorNames(const qt::QtScreens& screens);

    // Empty for a display without a number or no longer there.
    QString of(const Display& display) const;

private:
    void refresh();

    const qt::QtScreens& screens_;
    mutable QMutex mutex_;
    QHash<quint32, QString> names_;
};

} // namespace plindo::desktop
