#pragma once

#include <QDateTime>

namespace plindo {

// The current time. Abstract so that tests can move time by hand: a 15-second settle period then
// costs no real time. The host uses the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

} // namespace plindo
