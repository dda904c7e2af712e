#include "ui/MainWindow.h"

#include "design/Design.h"
#include "support/Await.h"
#include "support/MainWindowScene.h"
#include "ui/ContentViewModel.h"
#include "ui/LockScreenClock.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

class MainWindowTest : public ::testing::Test, protected MainWindowScene {};

TEST_F(MainWindowTest, LoadsTheWindowAtItsIdealAndMinimumSizes) {
    auto window = makeWindow();
    ASSERT_NE(window->window(), nullptr);
    EXPECT_EQ(window->window()->size(), QSize(760, 500));
    EXPECT_EQ(window->window()->minimumSize(), QSize(640, 440));
    EXPECT_EQ(window->window()->title(), "Plindo");
}

TEST_F(MainWindowTest, ShowingTheWindowRunsItsAppearance) {
    savePair();
    auto window = makeWindow();
    window->window()->show();
    EXPECT_TRUE(shell.calls.contains("attach"));
    EXPECT_EQ(window->model()->desktopImage(), desert);
    EXPECT_EQ(window->model()->syncStatus(), SyncStatus::Active);
}

TEST_F(MainWindowTest, OnlyRemoveIsDrawnAsDestructiveInTheWindowsMenus) {
    auto window = makeWindow();
    ASSERT_NE(window->quickWindow(), nullptr);
    QMap<QString, QList<bool>> flags;
    for (QObject* object : window->quickWindow()->findChildren<QObject*>()) {
        const QVariant destructive = object->property("destructive");
        if (destructive.isValid())
            flags[object->property("text").toString()] << destructive.toBool();
    }
    const QMap<QString, QList<bool>> expected{
        {QStringLiteral("Choose File…"), {false, false}},
        {QStringLiteral("Browse Apple Wallpapers…"), {false, false}},
        {QStringLiteral("Show in Finder"), {false, false}},
        {QStringLiteral("Remove"), {true, true}},
        {QStringLiteral("Apply Wallpapers"), {false}},
    };
    EXPECT_EQ(flags, expected);
}

TEST_F(MainWindowTest, TheWindowTellsTheQuitHandlerWhileASheetIsUp) {
    auto window = makeWindow();
    ASSERT_NE(window->window(), nullptr);
    EXPECT_FALSE(window->window()->property("plindoSheetOpen").toBool());
    window->model()->setShowingBrowser(true);
    EXPECT_TRUE(window->window()->property("plindoSheetOpen").toBool());
    window->model()->setShowingBrowser(false);
    EXPECT_FALSE(window->window()->property("plindoSheetOpen").toBool());
}

} // namespace

namespace {

TEST(LockScreenClock, ShowsWeekdayMonthDayAndShortTimeAndRenewsEachMinute) {
    ManualScheduler scheduler(QDateTime(QDate(2026, 6, 8), QTime(9, 41, 30)));
    LockScreenClock clock(scheduler, scheduler, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(clock.dateText(), "Monday, June 8");
    EXPECT_TRUE(clock.timeText().startsWith("9:41")) << clock.timeText().toStdString();
    EXPECT_TRUE(clock.timeText().endsWith("AM"));
    scheduler.advanceSeconds(29);
    EXPECT_TRUE(clock.timeText().startsWith("9:41"));
    scheduler.advanceSeconds(1);
    EXPECT_TRUE(clock.timeText().startsWith("9:42"));
    LockScreenClock german(scheduler, scheduler, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.timeText(), "9:42") << "the hour in default digits";
}

} // namespace
