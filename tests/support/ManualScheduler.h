#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <map>
#include <memory>
#include <vector>

namespace plindo::test {

// A clock and scheduler that move only when the test says so. `advance` runs everything that falls
// due, in time order (ties in the order they were scheduled), with `now()` set to each job's time.
class ManualScheduler : public Clock, public Scheduler {
public:
    explicit ManualScheduler(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000,
                                                                              Qt::UTC));
    ~ManualScheduler() override;

    QDateTime now() const override { return now_; }
    void after(Duration delay, QObject* context, std::function<void()> work) override;
    std::unique_ptr<RepeatingTimer> every(Duration period, QObject* context,
                                          std::function<void()> work) override;

    // Moves time forward by `by`, running whatever falls due on the way.
    void advance(Duration by);
    void advanceSeconds(double seconds) { advance(Duration(qint64(seconds * 1000.0 + 0.5))); }
    // Runs what is due now (zero-delay posts) without moving time.
    void runPending() { advance(Duration::zero()); }
    // Jobs still waiting (repeating timers count once).
    size_t pendingCount() const;

private:
    struct Job;
    class Timer;
    void schedule(std::shared_ptr<Job> job);

    QDateTime now_;
    quint64 sequence_ = 0;
    std::multimap<std::pair<qint64, quint64>, std::shared_ptr<Job>> queue_;
};

} // namespace plindo::test
