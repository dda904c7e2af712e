#pragma once

#include "platform/Scheduler.h"

namespace plindo::qt {

// The scheduler on Qt timers of the main thread. Work is bound to its context object: a timer is a
// child of the context (or guarded by it), so nothing runs once the context is destroyed.
class QtScheduler : public Scheduler {
public:
    void after(Duration delay, QObject* context, std::function<void()> work) override;
    std::unique_ptr<RepeatingTimer> every(Duration period, QObject* context,
                                          std::function<void()> work) override;
};

} // namespace plindo::qt
