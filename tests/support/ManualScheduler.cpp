/*
 * A clock and job queue that move only when `advance` is called. `after` and `every` wrap the work
 * in a shared `Job` keyed by due time and a running sequence number, and `advance` takes jobs in
 * key order and sets `now_` to each one's due time before running it. A `Timer` shares its
 * repeating job, so cancelling or destroying the timer makes the queue skip that job.
 */
#include "support/ManualScheduler.h"

#include <QPointer>

namespace plindo::test {

struct ManualScheduler::Job {
    QPointer<QObject> context;
    // Tells "no context given" apart from "context destroyed": only in the second case does a null
    // `context` mean the job must be skipped.
    bool hadContext = false;
    std::function<void()> work;
    Duration period{0};
    bool repeating = false;
    bool cancelled = false;
    qint64 dueMs = 0;
};

class ManualScheduler::Timer : public RepeatingTimer {
public:
    explicit Timer(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~Timer() override { cancel(); }
    void cancel() override { job_->cancelled = true; }

private:
    std::shared_ptr<Job> job_;
};

ManualScheduler::ManualScheduler(QDateTime start) : now_(std::move(start)) {}
ManualScheduler::~ManualScheduler() = default;

void ManualScheduler::schedule(std::shared_ptr<Job> job) {
    // The sequence number breaks ties between jobs due at the same millisecond, so they run in the
    // order they were scheduled.
    queue_.emplace(std::make_pair(job->dueMs, sequence_++), std::move(job));
}

void ManualScheduler::after(Duration delay, QObject* context, std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->context = context;
    job->hadContext = context != nullptr;
    job->work = std::move(work);
    job->dueMs = now_.toMSecsSinceEpoch() + delay.count();
    schedule(std::move(job));
}

std::unique_ptr<RepeatingTimer> ManualScheduler::every(Duration period, QObject* context,
                                                       std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->context = context;
    job->hadContext = context != nullptr;
    job->work = std::move(work);
    job->period = period;
    job->repeating = true;
    job->dueMs = now_.toMSecsSinceEpoch() + period.count();
    schedule(job);
    return std::make_unique<Timer>(job);
}

void ManualScheduler::advance(Duration by) {
    const qint64 target = now_.toMSecsSinceEpoch() + by.count();
    while (!queue_.empty()) {
        auto it = queue_.begin();
        if (it->first.first > target)
            break;
        auto job = it->second;
        queue_.erase(it);
        // The job is already erased, so a cancelled job or one whose context was destroyed is
        // simply dropped here.
        if (job->cancelled || (job->hadContext && job->context.isNull()))
            continue;
        // Time never moves backward: a job due before `now_` runs at the current time.
        if (job->dueMs > now_.toMSecsSinceEpoch())
            now_ = QDateTime::fromMSecsSinceEpoch(job->dueMs, Qt::UTC);
        // The repeat is queued before the work runs, so the work may cancel its own timer. A zero
        // period still moves on by 1 ms, which ends the loop. Example: now 1000, `every(300)`,
        // `advance(700)`: it runs at 1300 and 1600, then waits at 1900.
        if (job->repeating) {
            job->dueMs += std::max<qint64>(1, job->period.count());
            schedule(job);
        }
        job->work();
    }
    // Time ends at the target even when no job fell due, or when the last one ran earlier.
    now_ = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
}

// Each repeating job has one queue entry, so it counts once; skipped jobs still in the queue are
// left out.
size_t ManualScheduler::pendingCount() const {
    size_t n = 0;
    for (const auto& [key, job] : queue_)
        if (!job->cancelled && !(job->hadContext && job->context.isNull()))
            ++n;
    return n;
}

} // namespace plindo::test
