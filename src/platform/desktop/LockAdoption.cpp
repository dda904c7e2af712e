/*
 * Every look, periodic or prompted, goes through check. It clears the pending choice when no pair
 * is kept or no outside choice exists, and waits out the settle time. It then calls adopt only
 * after the same choice has been seen twice at least `confirmation` apart.
 */
#include "platform/desktop/LockAdoption.h"

namespace plindo::desktop {

LockAdoption::LockAdoption(Clock& clock, Scheduler& scheduler, Hooks hooks, Timing timing,
                           QObject* parent)
    : QObject(parent), clock_(clock), scheduler_(scheduler), hooks_(std::move(hooks)),
      timing_(timing) {}

void LockAdoption::start() {
    // Repeated calls keep the one timer already made.
    if (!timer_)
        timer_ = scheduler_.every(timing_.period, this, [this] { check(); });
}

void LockAdoption::check() {
    const std::optional<QUrl> outside =
        hooks_.keeping() ? hooks_.outsideChoice() : std::optional<QUrl>();
    if (!outside) {
        pending_.reset();
        return;
    }
    const QDateTime now = clock_.now();
    if (now < hooks_.settlesAt())
        return;
    // Example: choice A is first seen at 10 s with a 2 s confirmation, and a look is scheduled for
    // 12 s. At 12 s, A is still there after 2000 ms, so it is adopted.
    if (pending_ != outside) {
        pending_ = outside;
        pendingSince_ = now;
        // The confirmation look, sooner than the next periodic one when a change brought this.
        scheduler_.after(timing_.confirmation, this, [this] { check(); });
        return;
    }
    if (pendingSince_.msecsTo(now) < timing_.confirmation.count())
        return;
    const QUrl adopted = *pending_;
    // Cleared before adopt, so a turned-down choice has to pass the confirmation wait again.
    pending_.reset();
    hooks_.adopt(adopted);
}

} // namespace plindo::desktop
