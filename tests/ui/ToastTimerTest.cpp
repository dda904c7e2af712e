/*
 * Tests ToastTimer on a ManualScheduler. Table-driven steps show, dismiss or advance the clock,
 * and after each step check shown(), message(), text() and the number of changed signals. The
 * tables pin a 2.5 second lifetime, text kept after hiding, a newer toast getting its full time
 * and a dismiss voiding the pending hide. One more test covers a hide that falls due after the
 * timer is destroyed.
 */
#include "ui/ToastTimer.h"

#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// One step of a toast's life and what the toast reads after it.
struct Step {
    // shown and text are what the toast reads after the step; text stays set after a hide.
    enum Action { Show, Dismiss, Wait } action;
    const char* message; // Show: the message; Wait: unused
    double seconds;      // Wait: how long
    bool shown;
    const char* text;
    int changes; // `changed` signals during the step
};

// Each table gets a fresh scheduler and timer, so times are counted from zero.
void play(std::initializer_list<Step> steps) {
    ManualScheduler scheduler;
    ToastTimer toast(scheduler);
    QSignalSpy changed(&toast, &ToastTimer::changed);
    int index = 0;
    for (const Step& step : steps) {
        // The spy is cleared before each step, so changes counts only that step's signals.
        changed.clear();
        switch (step.action) {
        case Step::Show:
            toast.show(QString::fromUtf8(step.message));
            break;
        case Step::Dismiss:
            toast.dismiss();
            break;
        case Step::Wait:
            scheduler.advanceSeconds(step.seconds);
            break;
        }
        EXPECT_EQ(toast.shown(), step.shown) << "step " << index;
        EXPECT_EQ(toast.message().has_value(), step.shown) << "step " << index;
        EXPECT_EQ(toast.text(), QString::fromUtf8(step.text)) << "step " << index;
        EXPECT_EQ(changed.count(), step.changes) << "step " << index;
        // While shown, message() equals text(); once hidden, message() is empty but text() still
        // holds the last message.
        if (step.shown) {
            EXPECT_EQ(*toast.message(), toast.text()) << "step " << index;
        }
        ++index;
    }
}

// Waiting before any show emits nothing. After a show, 2.499 s keeps the toast up, and 0.001 s
// more reaches 2.5 and hides it with one signal. Later waits change nothing.
TEST(ToastTimer, StaysUpTwoAndAHalfSecondsAndKeepsItsTextWhileLeaving) {
    play({
        {Step::Wait, nullptr, 5, false, "", 0},
        {Step::Show, "Both wallpapers are set", 0, true, "Both wallpapers are set", 1},
        {Step::Wait, nullptr, 2.499, true, "Both wallpapers are set", 0},
        {Step::Wait, nullptr, 0.001, false, "Both wallpapers are set", 1},
        {Step::Wait, nullptr, 10, false, "Both wallpapers are set", 0},
    });
}

// The second toast shows at t=2 and ends at 4.5. At 2.6 the first one's end has passed and changes
// nothing; 1.9 s later, at 4.5, it hides.
TEST(ToastTimer, ANewerToastGetsItsFullTime) {
    play({
        {Step::Show, "first", 0, true, "first", 1},
        {Step::Wait, nullptr, 2, true, "first", 0},
        {Step::Show, "second", 0, true, "second", 1},
        {Step::Wait, nullptr, 0.6, true, "second", 0}, // past the first one's end
        {Step::Wait, nullptr, 1.9, false, "second", 1},
    });
}

// A dismiss with nothing shown emits nothing, and so does a second dismiss. The first toast's hide
// was due at 2.5, the second, shown at 1, lasts until 3.5. The wait to t=3 leaves it up, and the
// last 0.5 s hides it.
TEST(ToastTimer, ADismissEndsItAtOnceAndVoidsItsHide) {
    play({
        {Step::Dismiss, nullptr, 0, false, "", 0},
        {Step::Show, "first", 0, true, "first", 1},
        {Step::Wait, nullptr, 1, true, "first", 0},
        {Step::Dismiss, nullptr, 0, false, "first", 1},
        {Step::Dismiss, nullptr, 0, false, "first", 0},
        {Step::Show, "second", 0, true, "second", 1},
        {Step::Wait, nullptr, 2, true, "second", 0}, // the dismissed one's hide falls due here
        {Step::Wait, nullptr, 0.5, false, "second", 1},
    });
}

TEST(ToastTimer, AHideDueAfterTheOwnerIsGoneDoesNothing) {
    ManualScheduler scheduler;
    auto toast = std::make_unique<ToastTimer>(scheduler);
    toast->show(QStringLiteral("gone"));
    toast.reset();
    // Advancing 3 s passes the 2.5 s hide queued for the destroyed timer.
    scheduler.advanceSeconds(3);
    // Nothing is left queued: the due hide was taken off the scheduler without the timer it
    // belonged to.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace
