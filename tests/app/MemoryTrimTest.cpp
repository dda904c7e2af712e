#include "app/MemoryTrim.h"

#include "support/ManualScheduler.h"

#include <QWindow>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Freed memory goes back once after the start's work and once after each close, when the work has
// settled: never while the window is up, never on a timer at rest, once for a burst of closes.
TEST(MemoryTrim, TrimsOnceTheStartAndEachCloseHaveSettled) {
    ManualScheduler scheduler;
    QWindow window;
    int trims = 0;
    MemoryTrim trim(scheduler, &window, [&] { ++trims; });
    scheduler.advanceSeconds(9);
    EXPECT_EQ(trims, 0) << "the launch's work is not over";
    scheduler.advanceSeconds(1);
    EXPECT_EQ(trims, 1) << "after the start";
    window.show();
    scheduler.advanceSeconds(60);
    EXPECT_EQ(trims, 1) << "the window is up";
    window.hide();
    scheduler.advanceSeconds(5);
    window.show();
    window.hide();
    scheduler.advanceSeconds(9);
    EXPECT_EQ(trims, 1) << "closed again: the first request gave way to the second";
    scheduler.advanceSeconds(1);
    EXPECT_EQ(trims, 2) << "after the last close";
    scheduler.advanceSeconds(600);
    EXPECT_EQ(trims, 2) << "nothing at rest";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace
