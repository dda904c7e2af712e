/*
 * Checks the ManualScheduler double. Jobs run only when advance moves its clock, they run in order
 * of due time, jobs whose context object has been destroyed are dropped, and a repeating job stops
 * once its handle is released.
 */
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using namespace std::chrono_literals;

TEST(ManualScheduler, RunsJobsInTimeOrderAndDropsThoseOfDeadContexts) {
    ManualScheduler s;
    QStringList ran;
    QObject keep;
    auto gone = std::make_unique<QObject>();
    s.after(2000ms, &keep, [&] { ran << "2.0"; });
    s.after(500ms, &keep, [&] { ran << "0.5"; });
    s.after(500ms, gone.get(), [&] { ran << "dead"; });
    s.post(&keep, [&] { ran << "now"; });
    gone.reset();
    s.advance(1s);
    // After 1 s, the posted job and the 0.5 s job have run. "dead" never runs because its context
    // was destroyed first, and the 2 s job is still pending.
    EXPECT_EQ(ran, (QStringList{"now", "0.5"}));
    s.advance(1s);
    EXPECT_EQ(ran, (QStringList{"now", "0.5", "2.0"}));
}

TEST(ManualScheduler, RepeatsUntilCancelledAndReportsTheJobsTime) {
    ManualScheduler s;
    QObject owner;
    QList<qint64> at;
    const auto start = s.now().toMSecsSinceEpoch();
    auto timer = s.every(4s, &owner, [&] { at << s.now().toMSecsSinceEpoch() - start; });
    s.advance(9s);
    // Advancing 9 s fires the 4 s repeater at 4000 and 8000 ms; 12000 ms lies beyond the advance.
    EXPECT_EQ(at, (QList<qint64>{4000, 8000}));
    // Releasing the handle cancels the repeat: the clock reaches 19000 ms with no further runs.
    timer.reset();
    s.advance(10s);
    EXPECT_EQ(at.size(), 2);
    EXPECT_EQ(s.now().toMSecsSinceEpoch() - start, 19000);
}
