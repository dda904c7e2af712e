/*
 * Checks the main window built over the shared fake scene: its sizes and title, the appearance it
 * runs when shown, which menu items are marked destructive, how the status text elides beside the
 * buttons, that endless animations and the lock-screen clock run only while the window is seen,
 * the title-bar lights, and the sheet flag for the quit handler. The lock-screen clock is also
 * driven alone by a manual scheduler, to check locale date order and renewal each minute. The
 * preview chrome measures are checked against a table of sizes. The window tests find QML items by
 * their properties or object names and force layout before measuring.
 */
#include "ui/MainWindow.h"

#include "design/Design.h"
#include "support/Await.h"
#include "support/MainWindowScene.h"
#include "ui/ContentViewModel.h"
#include "ui/LockScreenClock.h"
#include "ui/PreviewChromeGeometry.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Mixes in MainWindowScene, so each test gets fresh fakes and makeWindow, since GoogleTest builds
// a new fixture for every test.
class MainWindowTest : public ::testing::Test, protected MainWindowScene {};

TEST_F(MainWindowTest, LoadsTheWindowAtItsIdealAndMinimumSizes) {
    auto window = makeWindow();
    ASSERT_NE(window->window(), nullptr);
    // 760 by 500 is the ideal size and 640 by 440 the floor; the elision test below works between
    // these widths.
    EXPECT_EQ(window->window()->size(), QSize(760, 500));
    EXPECT_EQ(window->window()->minimumSize(), QSize(640, 440));
    EXPECT_EQ(window->window()->title(), "Plindo");
}

TEST_F(MainWindowTest, ShowingTheWindowRunsItsAppearance) {
    // The pair is saved first, so the appearance has something to load: the desktop image becomes
    // desert and sync reports Active.
    savePair();
    auto window = makeWindow();
    window->window()->show();
    // The shell fake records the names of its calls, and attach shows that the appearance reached
    // the shell.
    EXPECT_TRUE(shell.calls.contains("attach"));
    EXPECT_EQ(window->model()->desktopImage(), desert);
    EXPECT_EQ(window->model()->syncStatus(), SyncStatus::Active);
}

TEST_F(MainWindowTest, OnlyRemoveIsDrawnAsDestructiveInTheWindowsMenus) {
    auto window = makeWindow();
    ASSERT_NE(window->quickWindow(), nullptr);
    QMap<QString, QList<bool>> flags;
    // Every object with a destructive property counts, keyed by its text; objects that share a
    // text add one flag each, so two flags mean two items carry that text.
    for (QObject* object : window->quickWindow()->findChildren<QObject*>()) {
        const QVariant destructive = object->property("destructive");
        if (destructive.isValid())
            flags[object->property("text").toString()] << destructive.toBool();
    }
    // An item that is missing, extra or flagged differently changes the map and fails the
    // comparison.
    const QMap<QString, QList<bool>> expected{
        {QStringLiteral("Choose File…"), {false, false}},
        {QStringLiteral("Browse Apple Wallpapers…"), {false, false}},
        {QStringLiteral("Show in Finder"), {false, false}},
        {QStringLiteral("Remove"), {true, true}},
        {QStringLiteral("Apply Wallpapers"), {false}},
    };
    EXPECT_EQ(flags, expected);
}

// A status text far wider than the window is cut off in the room the buttons leave; Browse and
// Apply stay inside the window at its ideal and its minimum width.
TEST_F(MainWindowTest, ALongStatusTextElidesAndKeepsTheButtonsInTheWindow) {
    auto window = makeWindow();
    QQuickWindow* quick = window->quickWindow();
    ASSERT_NE(quick, nullptr);
    QQuickItem *apply = nullptr, *browse = nullptr, *status = nullptr;
    // Items are told apart by the properties their controls expose and by object name, not by
    // type.
    for (QQuickItem* item : quick->findChildren<QQuickItem*>()) {
        if (item->property("prominent").isValid() && item->property("text") == "Apply")
            apply = item;
        if (item->property("symbol").isValid() && item->property("title") == "Browse")
            browse = item;
        if (item->objectName() == "statusText")
            status = item;
    }
    ASSERT_TRUE(apply && browse && status);
    quick->show();
    // Polishes every item three times, so a size change one item's polish makes in another item is
    // taken up on a later pass.
    const auto layOut = [&] {
        for (int pass = 0; pass < 3; ++pass)
            for (QQuickItem* item : quick->findChildren<QQuickItem*>())
                item->ensurePolished();
    };
    const QString longText = QString(200, QLatin1Char('w'));
    struct Row {
        int width;
        QString notice;
        bool truncated;
    };
    // The last row checks the other side: a short notice at the minimum width fits and is not
    // marked truncated.
    for (const Row& row : {Row{760, longText, true}, Row{640, longText, true},
                           Row{640, QStringLiteral("This desktop shows no layer."), false}}) {
        // The height stays at the minimum of 440, so only the width changes between rows.
        quick->resize(row.width, 440);
        window->model()->setSessionNotice(row.notice);
        // The resize arrives asynchronously, so the test waits until the content item has the new
        // width before laying out and measuring.
        ASSERT_TRUE(waitUntil([&] { return quick->contentItem()->width() == row.width; }));
        layOut();
        const QRectF applyRect = apply->mapRectToScene(apply->boundingRect());
        const QRectF browseRect = browse->mapRectToScene(browse->boundingRect());
        const QRectF statusRect = status->mapRectToScene(status->boundingRect());
        EXPECT_TRUE(apply->isVisible());
        EXPECT_GT(applyRect.left(), 0);
        EXPECT_LE(applyRect.right(), row.width) << row.width;
        EXPECT_GT(browseRect.left(), 0);
        EXPECT_LE(browseRect.right(), row.width) << row.width;
        // The status must end left of Apply, so the long text is cut off rather than running under
        // the button.
        EXPECT_LT(statusRect.right(), applyRect.left()) << row.width;
        EXPECT_EQ(status->property("truncated").toBool(), row.truncated) << row.width;
    }
}

// The class names of the window's endless animations and repeating timers that are running: each
// one wakes the app every frame (or every period) for as long as it runs. Finite transitions end on
// their own.
std::string endlessAnimations(QQuickWindow& window) {
    QStringList running;
    for (QObject* object : window.findChildren<QObject*>()) {
        // In QML a loops value of -1 means infinite and repeat marks a repeating Timer; objects
        // without these properties read as 0 and false and don't count.
        const bool endless =
            object->property("loops").toInt() == -1 || object->property("repeat").toBool();
        if (endless && object->property("running").toBool())
            running << QString::fromLatin1(object->metaObject()->className());
    }
    // An empty string means nothing endless is running, which is what the tests compare against.
    return running.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowTest, NothingAnimatesWhileTheWindowIsClosed) {
    // A movie whose poster never comes keeps the desktop preview's progress indicator up.
    pair.savedDesktop = QUrl::fromLocalFile(dir.filePath("Waves.mov"));
    pair.savedLogin = lake;
    pair.reappliedAtLaunch = true;
    auto window = makeWindow();
    QQuickWindow* quick = window->quickWindow();
    ASSERT_NE(quick, nullptr);
    // Checked before the first show: building the window must start nothing endless.
    EXPECT_EQ(endlessAnimations(*quick), "") << "never shown";
    quick->show();
    // Confirms the progress indicator is up, so the shown checks have something endless to find.
    ASSERT_TRUE(window->model()->desktopViewport()->showsProgress());
    EXPECT_NE(endlessAnimations(*quick), "") << "shown: the indicator turns";
    quick->hide();
    EXPECT_EQ(endlessAnimations(*quick), "") << "closed";
    // A minimised window counts as not seen, even though it still exists.
    quick->showMinimized();
    EXPECT_EQ(endlessAnimations(*quick), "") << "minimised";
    quick->showNormal();
    EXPECT_NE(endlessAnimations(*quick), "") << "shown again";
}

// The three lights at the top left, clicked as a person clicks them.
TEST_F(MainWindowTest, TheWindowButtonsZoomMinimiseAndClose) {
    auto window = makeWindow();
    QQuickWindow* quick = window->quickWindow();
    ASSERT_NE(quick, nullptr);
    quick->show();
    // Waits for exposure so that the clicks below reach the lights.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick));
    const auto click = [&](const char* name) {
        QQuickItem* light = quick->findChild<QQuickItem*>(QLatin1String(name));
        if (!light)
            return false;
        // The click lands on the light's centre, mapped into scene coordinates, which for a quick
        // window are the window coordinates mouseClick takes.
        const QPointF centre = light->mapToScene(QPointF(light->width() / 2, light->height() / 2));
        QTest::mouseClick(quick, Qt::LeftButton, {}, centre.toPoint());
        return true;
    };
    const auto shows = [&](QWindow::Visibility visibility) {
        // Window state changes arrive asynchronously, so each check waits for the visibility.
        return waitUntil([&] { return quick->visibility() == visibility; });
    };
    ASSERT_TRUE(click("zoomButton"));
    EXPECT_TRUE(shows(QWindow::Maximized)) << "zoom";
    // Zoom toggles: a second click returns the maximised window to Windowed.
    ASSERT_TRUE(click("zoomButton"));
    EXPECT_TRUE(shows(QWindow::Windowed)) << "zoom again";
    ASSERT_TRUE(click("minimizeButton"));
    EXPECT_TRUE(shows(QWindow::Minimized)) << "minimise";
    // Restored by code, since the lights can't be clicked while the window is minimised.
    quick->showNormal();
    ASSERT_TRUE(shows(QWindow::Windowed));
    ASSERT_TRUE(click("closeButton"));
    // Close only has to hide the window, so the check is on visibility alone.
    EXPECT_TRUE(waitUntil([&] { return !quick->isVisible(); })) << "close";
}

TEST_F(MainWindowTest, TheWindowTellsTheQuitHandlerWhileASheetIsUp) {
    auto window = makeWindow();
    ASSERT_NE(window->window(), nullptr);
    // The quit handler reads this dynamic property on the window, so it must follow showingBrowser
    // both on and off.
    EXPECT_FALSE(window->window()->property("plindoSheetOpen").toBool());
    window->model()->setShowingBrowser(true);
    EXPECT_TRUE(window->window()->property("plindoSheetOpen").toBool());
    window->model()->setShowingBrowser(false);
    EXPECT_FALSE(window->window()->property("plindoSheetOpen").toBool());
}

} // namespace

namespace {

// One fixed moment, a Thursday at 9:41, formatted for each locale; each expected text keeps that
// locale's field order and leaves out the year.
TEST(LockScreenClock, TheDateFollowsTheLocalesOwnFieldOrderWithoutTheYear) {
    struct Row {
        const char* locale;
        const char* text;
    };
    const Row rows[] = {
        {"en_US", "Thursday, December 17"},   {"de_DE", "Donnerstag, 17. Dezember"},
        {"en_GB", "Thursday, 17 December"},   {"fr_FR", "jeudi 17 décembre"},
        {"es_ES", "jueves, 17 de diciembre"}, {"ru_RU", "четверг, 17 декабря"},
        {"ja_JP", "12月17日木曜日"},          {"ko_KR", "12월 17일 목요일"},
        {"hu_HU", "december 17., csütörtök"},
    };
    ManualScheduler scheduler(QDateTime(QDate(2026, 12, 17), QTime(9, 41)));
    for (const Row& row : rows) {
        LockScreenClock clock(scheduler, scheduler, QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(clock.dateText(), QString::fromUtf8(row.text)) << row.locale;
    }
}

TEST(LockScreenClock, ShowsWeekdayMonthDayAndShortTimeAndRenewsEachMinute) {
    // Starts 30 seconds past the minute: 29 more seconds stays at 9:41 and the 30th reaches 9:42,
    // so renewal follows the minute boundary, not a 60-second period from when the clock was made.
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
    // The same moment in German reads 9:42, with no AM or PM marker.
    EXPECT_EQ(german.timeText(), "9:42") << "the hour in default digits";
}

TEST(LockScreenClock, StoppedItLeavesNoTimerAndRenewsAtOnceWhenStartedAgain) {
    ManualScheduler scheduler(QDateTime(QDate(2026, 6, 8), QTime(9, 41, 30)));
    LockScreenClock clock(scheduler, scheduler, QLocale(QLocale::English, QLocale::UnitedStates));
    // While running, the clock keeps exactly one pending timer, for its next renewal.
    ASSERT_EQ(scheduler.pendingCount(), 1u);
    clock.setRunning(false);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // 150 seconds from 9:41:30 is 9:44:00, but the stopped clock keeps showing 9:41.
    scheduler.advanceSeconds(150);
    EXPECT_TRUE(clock.timeText().startsWith("9:41")) << "stopped";
    clock.setRunning(true);
    // Starting again renews at once to 9:44 and schedules one timer, so 60 more seconds gives
    // 9:45.
    EXPECT_TRUE(clock.timeText().startsWith("9:44")) << clock.timeText().toStdString();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advanceSeconds(60);
    EXPECT_TRUE(clock.timeText().startsWith("9:45"));
}

TEST_F(MainWindowTest, TheLockScreenClockRunsOnlyWhileTheWindowIsSeen) {
    auto window = makeWindow();
    QQuickWindow* quick = window->quickWindow();
    ASSERT_NE(quick, nullptr);
    // The window exposes its clock as a property, so the test can follow the clock's running state
    // through each change of visibility.
    auto* clock = quick->property("clock").value<LockScreenClock*>();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->isRunning()) << "never shown";
    quick->show();
    EXPECT_TRUE(clock->isRunning()) << "shown";
    quick->showMinimized();
    EXPECT_FALSE(clock->isRunning()) << "minimised";
    quick->showNormal();
    EXPECT_TRUE(clock->isRunning()) << "shown again";
    quick->hide();
    EXPECT_FALSE(clock->isRunning()) << "closed";
}

} // namespace

namespace {

// In these rows the menu bar is 4.5% of the height but never under 6 (100 high gives 6, not 4.5),
// and the dock is 2.4 times the menu bar, so it rises with it to 14.4; dock width is 42% of the
// width, and clock, date and clock top scale with height alone, so the date's 5.5 at 100 high
// stays below 6.
TEST(PreviewChromeGeometry, MeasuresFollowThePreviewWithASixPointFloor) {
    struct Row {
        double width, height;
        double menuBar, dock, dockWidth, clock, date, clockTop;
    };
    const Row rows[] = {
        {480, 300, 13.5, 32.4, 201.6, 72, 16.5, 27},
        {160, 100, 6, 14.4, 67.2, 24, 5.5, 9},
        {208, 130, 6, 14.4, 87.36, 31.2, 7.15, 11.7},
        {1600, 1000, 45, 108, 672, 240, 55, 90},
    };
    for (const Row& row : rows) {
        // Labels any failure with the row's height.
        SCOPED_TRACE(row.height);
        const auto g = PreviewChromeGeometry::of(row.width, row.height);
        EXPECT_DOUBLE_EQ(g.menuBarHeight, row.menuBar);
        EXPECT_DOUBLE_EQ(g.dockHeight, row.dock);
        EXPECT_DOUBLE_EQ(g.dockWidth, row.dockWidth);
        EXPECT_DOUBLE_EQ(g.clockSize, row.clock);
        EXPECT_DOUBLE_EQ(g.dateSize, row.date);
        EXPECT_DOUBLE_EQ(g.clockBlockTop, row.clockTop);
    }
    // measures returns the same values by name as a map of 14 entries; only two of them are
    // checked here.
    const QVariantMap named = PreviewChromeGeometry().measures(480, 300);
    EXPECT_DOUBLE_EQ(named.value("dockHeight").toDouble(), 32.4);
    EXPECT_DOUBLE_EQ(named.value("clockBlockTop").toDouble(), 27);
    EXPECT_EQ(named.size(), 14);
}

} // namespace
