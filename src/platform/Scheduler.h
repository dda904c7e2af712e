#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

namespace plindo {

// A repeating timer made by `Scheduler::every`. Destroying the handle or calling `cancel` stops it.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void cancel() = 0;
};

// Delayed and repeating work on the main thread, standing for the main dispatch queue and run-loop
// timers. Every call takes a context object that holds the owner weakly: once the context is
// destroyed, nothing it scheduled runs. Abstract so that tests drive time by hand
// (ManualScheduler).
class Scheduler {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    // Runs `work` on the main thread once, `delay` from now (zero: after the current work).
    virtual void after(Duration delay, QObject* context, std::function<void()> work) = 0;

    // Runs `work` on the main thread every `period` until the returned timer is cancelled or
    // destroyed, or the context goes away.
    virtual std::unique_ptr<RepeatingTimer> every(Duration period, QObject* context,
                                                  std::function<void()> work) = 0;

    void post(QObject* context, std::function<void()> work) {
        after(Duration::zero(), context, std::move(work));
    }
};

} // namespace plindo
