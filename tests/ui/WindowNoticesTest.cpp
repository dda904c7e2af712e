/*
 * Tests the notice holder that keeps one alert and one toast independently. Toast expiry runs on a
 * manual scheduler, so it is triggered by advancing time rather than waiting. Spies on both change
 * signals count every state change, showing that alerts and toasts never touch each other's
 * signal.
 */
#include "ui/WindowNotices.h"

#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

class WindowNoticesTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    // Members are built in declaration order, so the scheduler exists before the notices take it
    // and the spies attach to a constructed object.
    WindowNotices notices{scheduler};
    QSignalSpy alertChanged{&notices, &WindowNotices::alertChanged};
    QSignalSpy toastChanged{&notices, &WindowNotices::toastChanged};
};

TEST_F(WindowNoticesTest, EachAlertIsPresentedAnewUntilDismissed) {
    EXPECT_FALSE(notices.hasAlert());
    EXPECT_TRUE(notices.alertId().isEmpty());

    notices.showAlert("Couldn't apply your wallpapers", "The desktop file is missing.");
    const QString first = notices.alertId();
    // Identical texts still produce a fresh id and a second alertChanged, so the view can present
    // the alert again.
    notices.showAlert("Couldn't apply your wallpapers", "The desktop file is missing.");
    EXPECT_TRUE(notices.hasAlert());
    EXPECT_EQ(notices.alertTitle(), "Couldn't apply your wallpapers");
    EXPECT_EQ(notices.alertMessage(), "The desktop file is missing.");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(notices.alertId(), first) << "the same texts again are a second alert";
    EXPECT_EQ(alertChanged.count(), 2);

    notices.dismissAlert();
    // Dismissing with no alert emits nothing, which keeps alertChanged at 3: two shows and one
    // dismiss.
    notices.dismissAlert(); // nothing left to dismiss
    EXPECT_FALSE(notices.hasAlert());
    EXPECT_TRUE(notices.alertTitle().isEmpty());
    EXPECT_TRUE(notices.alertMessage().isEmpty());
    EXPECT_TRUE(notices.alertId().isEmpty());
    EXPECT_EQ(alertChanged.count(), 3);
    EXPECT_EQ(toastChanged.count(), 0) << "an alert leaves the toast alone";
}

TEST_F(WindowNoticesTest, TheToastLivesItsTimeBesideAnAlert) {
    notices.showToast("Both wallpapers are set");
    notices.showAlert("Couldn't turn on Launch at Login", "Not allowed.");
    EXPECT_TRUE(notices.hasToast());
    EXPECT_EQ(notices.toastMessage(), "Both wallpapers are set");
    EXPECT_EQ(notices.toast()->text(), "Both wallpapers are set");

    // The toast lifetime is converted from milliseconds to seconds; toastChanged reaches 2, one
    // for the show and one for the expiry.
    scheduler.advanceSeconds(ToastTimer::milliseconds / 1000.0);
    EXPECT_FALSE(notices.hasToast());
    EXPECT_TRUE(notices.toastMessage().isEmpty());
    EXPECT_TRUE(notices.hasAlert()) << "an alert waits for its OK";
    EXPECT_EQ(toastChanged.count(), 2);

    notices.showToast("Your desktop is set");
    notices.dismissToast();
    EXPECT_FALSE(notices.hasToast());
    // Show and dismiss add two more toastChanged emissions, for 4 in all.
    EXPECT_EQ(toastChanged.count(), 4);
    EXPECT_EQ(alertChanged.count(), 1);
}

} // namespace
