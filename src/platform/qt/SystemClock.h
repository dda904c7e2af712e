#pragma once

#include "platform/Clock.h"

namespace plindo::qt {

// The wall clock.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace plindo::qt
