#include "platform/desktop/LockAdoption.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

const QUrl theirs = QUrl::fromLocalFile(QStringLiteral("/p/theirs.png"));
const QUrl other = QUrl::fromLocalFile(QStringLiteral("/p/other.png"));

// One step of a scenario: `adopted` is what has been adopted `at` seconds after arming; from then
// on the locker shows `outside` (nothing: what Plindo set), and the change is noticed or not.
struct Step {
    double at;
    std::optional<QUrl> outside;
    bool noticed;
    QList<QUrl> adopted;
};
struct Scenario {
    const char* name;
    QList<Step> steps;
    bool keeping = true;
};

class LockAdoptionTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(LockAdoptionTest, FollowsTheSettlePeriodAndTheConfirmation) {
    const Scenario& scenario = GetParam();
    test::ManualScheduler time;
    const QDateTime armed = time.now();
    std::optional<QUrl> outside;
    QList<QUrl> adopted;
    LockAdoption::Hooks hooks;
    hooks.outsideChoice = [&] { return outside; };
    hooks.keeping = [&] { return scenario.keeping; };
    hooks.settlesAt = [&] { return armed.addSecs(15); };
    hooks.adopt = [&](const QUrl& url) {
        adopted.append(url);
        outside.reset(); // arming with it makes it Plindo's own
    };
    QObject context;
    LockAdoption adoption(time, time, hooks, {}, &context);
    adoption.start();
    for (const Step& step : scenario.steps) {
        time.advance(std::chrono::milliseconds(qint64(step.at * 1000) - armed.msecsTo(time.now())));
        outside = step.outside;
        if (step.noticed)
            adoption.noticeChange();
        time.runPending();
        EXPECT_EQ(adopted, step.adopted) << scenario.name << " at " << step.at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LockAdoptionTest,
    ::testing::Values(
        // A change 30 s after arming, noticed at once: taken 2 s later, not before.
        Scenario{"noticed",
                 {{30, theirs, true, {}},
                  {31.9, theirs, false, {}},
                  {32.1, std::nullopt, false, {theirs}},
                  {60, std::nullopt, false, {theirs}}}},
        // Not noticed (no signal): the periodic look finds it, the next one takes it.
        Scenario{"unnoticed",
                 {{30, theirs, false, {}},
                  {33, theirs, false, {}},
                  {37, std::nullopt, false, {theirs}}}},
        // During the settle period nothing happens; afterwards it is taken.
        Scenario{"settling",
                 {{10, theirs, true, {}},
                  {14.9, theirs, false, {}},
                  {16, theirs, false, {}},
                  {20.1, std::nullopt, false, {theirs}}}},
        // Put back before the confirmation: nothing is taken.
        Scenario{
            "put back",
            {{30, theirs, true, {}}, {31, std::nullopt, true, {}}, {40, std::nullopt, false, {}}}},
        // Another choice restarts the wait.
        Scenario{"changed again",
                 {{30, theirs, true, {}},
                  {31.5, other, true, {}},
                  {32.5, other, false, {}},
                  {33.6, std::nullopt, false, {other}}}},
        // Paused or nothing armed: never taken.
        Scenario{"not keeping", {{30, theirs, true, {}}, {60, theirs, true, {}}}, false}));

} // namespace
