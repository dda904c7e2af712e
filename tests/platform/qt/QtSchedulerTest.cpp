/*
 * Tests QtScheduler's delayed and repeating callbacks, each tied to a context QObject. A callback
 * whose context has been destroyed must not run, and a repeating timer stops when it is cancelled
 * or when its context goes away. A handle may be released after its context is gone.
 */
#include "platform/qt/QtScheduler.h"

#include "support/Await.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::qt;
using namespace plindo::test;
using namespace std::chrono_literals;

TEST(QtScheduler, RunsDelayedWorkOnlyWhileItsContextLives) {
    QtScheduler scheduler;
    QObject keep;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    scheduler.post(&keep, [&] { ran << "kept"; });
    // The context is destroyed before this 1 ms delay runs out, so only "kept" should ever run.
    scheduler.after(1ms, gone.get(), [&] { ran << "gone"; });
    gone.reset();
    EXPECT_TRUE(ran.isEmpty()); // never synchronously
    EXPECT_TRUE(waitUntil([&] { return !ran.isEmpty(); }));
    // This extra pass gives a wrongly queued "gone" callback time to run, so the equality check
    // below would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{"kept"});
}

TEST(QtScheduler, RepeatsUntilCancelledOrTheContextGoes) {
    QtScheduler scheduler;
    QObject owner;
    int ticks = 0;
    auto timer = scheduler.every(1ms, &owner, [&] { ++ticks; });
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }));
    timer->cancel();
    const int atCancel = ticks;
    // The predicate is never true, so this only waits out the timeout, giving a cancelled timer
    // time to tick if it still could.
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, atCancel);

    auto context = std::make_unique<QObject>();
    int other = 0;
    auto orphan = scheduler.every(1ms, context.get(), [&] { ++other; });
    EXPECT_TRUE(waitUntil([&] { return other >= 1; }));
    context.reset();
    const int atDestroy = other;
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(other, atDestroy);
    orphan.reset(); // the handle outlives its context safely
}
