/*
 * Tests MenuBarManager, which fills the status menu from the pair backend, image loader and login
 * items. Each item either posts a notification or acts directly. The manager also shows, hides and
 * re-checks the main window, setting the activation policy from the dock setting. Menu titles,
 * visibility and enabled state are refreshed on aboutToShow. Timed steps run on the test
 * platform's manual scheduler: attaching on the next turn, hiding after 400 ms, and re-checking
 * the policy after 300 ms. When the platform offers an outside menu, the same items are given to
 * it as title and action pairs.
 */
#include "app/MenuBarManager.h"

#include "app/LoginItemManager.h"
#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "support/Fakes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWindow>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using namespace std::chrono_literals;
using Policy = ActivationPolicy::Policy;

namespace {

class MenuBarManagerTest : public ::testing::Test {
protected:
    // The saved files are named Sunset and Lake, so the first two items read "Desktop: Sunset" and
    // "Lock Screen: Lake". The sources are set before install, which builds the menu.
    MenuBarManagerTest() {
        pair.savedDesktop = QUrl::fromLocalFile("/Pictures/Sunset.jpg");
        pair.savedLogin = QUrl::fromLocalFile("/Pictures/Lake.jpg");
        manager.setMenuSources(&pair, &images, &loginItems);
        manager.install();
        window.resize(200, 100);
    }

    // Opens the menu's contents as the platform would and triggers the item titled `title`.
    void pick(const QString& title) {
        // Emitting aboutToShow is what refreshes each item's title, visibility and enabled state.
        // Without it, a pick could find stale actions.
        emit manager.menu()->aboutToShow();
        for (QAction* action : manager.menu()->actions()) {
            if (action->text() == title) {
                ASSERT_TRUE(action->isVisible()) << title.toStdString();
                ASSERT_TRUE(action->isEnabled()) << title.toStdString();
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu item " << title.toStdString();
    }

    TestPlatform tp;
    bool dockIconHidden = false;
    // The lambda reads dockIconHidden each time it is called, so a test can flip the setting
    // between calls.
    MenuBarManager manager{tp.platform, [this] { return dockIconHidden; }};
    FakePairBackend pair;
    FakeImageLoader images;
    LoginItemManager loginItems{tp.loginItems};
    QWindow window;
};

TEST_F(MenuBarManagerTest, EachItemPostsOrActsAsItsRowSays) {
    struct Row {
        QString item;
        QStringList posts;
        bool showsWindow;
        bool pausedAfter;
    };
    // Each row gives an item title, the notifications it must post, whether the main window ends
    // up shown, and whether switching is paused afterwards.
    const Row rows[] = {
        {"Desktop: Sunset", {}, true, false},
        {"Lock Screen: Lake", {}, true, false},
        {"Swap Wallpapers", {Notifications::swapWallpapers}, false, false},
        {"Reapply Wallpapers", {Notifications::refreshWallpaperPreviews}, false, false},
        {"Browse Wallpapers…", {Notifications::openWallpaperBrowser}, true, false},
        {"Pause Switching", {Notifications::plindoStateChanged}, false, true},
        {"Open Plindo", {}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item.toStdString());
        pair.paused = false;
        window.hide();
        tp.posted.clear();
        bool shownWhenPosted = false;
        // This records whether the window was visible at the moment of each post, so
        // show-then-post can be checked for the browse item.
        const auto connection = QObject::connect(&tp.notifications, &NotificationCenter::posted,
                                                 [&] { shownWhenPosted = window.isVisible(); });
        pick(row.item);
        QObject::disconnect(connection);
        EXPECT_EQ(tp.posted, row.posts);
        EXPECT_EQ(window.isVisible(), row.showsWindow);
        EXPECT_EQ(pair.paused, row.pausedAfter);
        if (row.showsWindow && !row.posts.isEmpty()) {
            EXPECT_TRUE(shownWhenPosted) << "the window is shown before the post";
        }
    }
}

TEST_F(MenuBarManagerTest, PauseTogglesBothWaysAndResumeIsPostedToo) {
    pick("Pause Switching");
    pick("Pause Switching");
    // Picking the item twice writes true and then false. Both writes post plindoStateChanged, so
    // resuming is announced like pausing.
    EXPECT_EQ(pair.pauseWrites, (QList<bool>{true, false}));
    EXPECT_EQ(tp.posted,
              (QStringList{Notifications::plindoStateChanged, Notifications::plindoStateChanged}));
}

TEST_F(MenuBarManagerTest, ReapplyIsAnItemOfItsOwnBesideSwap) {
    emit manager.menu()->aboutToShow();
    QStringList visible;
    for (QAction* action : manager.menu()->actions())
        if (action->isVisible() && !action->isSeparator())
            visible << action->text();
    // Positions 0 and 1 are the Desktop and Lock Screen items, so positions 2 to 4 must be the
    // three actions in this order.
    EXPECT_EQ(visible.mid(2, 3),
              (QStringList{"Swap Wallpapers", "Reapply Wallpapers", "Browse Wallpapers…"}));
}

TEST_F(MenuBarManagerTest, LaunchAtLoginTogglesAndAFailureIsIgnored) {
    pick("Launch at Login");
    EXPECT_EQ(tp.loginItems.state, LoginItemService::Status::enabled);
    pick("Launch at Login");
    EXPECT_EQ(tp.loginItems.state, LoginItemService::Status::notRegistered);
    // The enable after this fails. The state stays notRegistered, nothing is posted, and the
    // item's "plindoChecked" property stays false.
    tp.loginItems.failNext = Error("SMAppServiceErrorDomain", 1, "Operation not permitted");
    pick("Launch at Login");
    EXPECT_EQ(tp.loginItems.state, LoginItemService::Status::notRegistered);
    EXPECT_TRUE(tp.posted.isEmpty());
    emit manager.menu()->aboutToShow();
    for (QAction* action : manager.menu()->actions())
        if (action->text() == "Launch at Login") {
            EXPECT_FALSE(action->property("plindoChecked").toBool());
        }
}

TEST_F(MenuBarManagerTest, QuitAsksTheApplicationToTerminate) {
    QSignalSpy quit(&manager, &MenuBarManager::quitRequested);
    pick("Quit Plindo");
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MenuBarManagerTest, ShowingSetsThePolicyFromTheDockSettingAndKeepsTheWindow) {
    // In both passes the window ends up shown. The policy follows the dock setting: accessory when
    // hidden, regular when shown.
    for (bool hidden : {false, true}) {
        dockIconHidden = hidden;
        window.hide();
        manager.showMainWindow();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(tp.activationPolicy.policy, hidden ? Policy::accessory : Policy::regular);
        EXPECT_EQ(manager.mainWindow(), &window);
    }
}

TEST_F(MenuBarManagerTest, AttachingWaitsForTheNextTurnAndFindsTheContentWindow) {
    // Attaching is deferred to the scheduler. No window is found until the pending task runs.
    manager.attachToMainWindowIfNeeded();
    EXPECT_EQ(manager.mainWindow(), nullptr);
    tp.scheduler.runPending();
    EXPECT_EQ(manager.mainWindow(), &window);
}

TEST_F(MenuBarManagerTest, HidingAtLaunchWaitsFourTenthsOfASecondThenLeavesTheTaskbarWay) {
    window.show();
    manager.hideMainWindowQuietly();
    // At 399 ms nothing has changed. At 400 ms the window is minimised and the policy becomes
    // accessory.
    tp.scheduler.advance(399ms);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(tp.activationPolicy.history.isEmpty());
    tp.scheduler.advance(1ms);
    // No status item here (no tray), so the window is minimised rather than hidden away.
    EXPECT_EQ(window.windowStates() & Qt::WindowMinimized, Qt::WindowMinimized);
    EXPECT_EQ(manager.mainWindow(), &window);
    EXPECT_EQ(tp.activationPolicy.policy, Policy::accessory);
}

TEST_F(MenuBarManagerTest, ReassertingFrontsOnlyAVisibleWindow) {
    manager.reassertMainWindowIfVisible();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(manager.mainWindow(), nullptr);
    window.show();
    manager.reassertMainWindowIfVisible();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(manager.mainWindow(), &window);
}

TEST_F(MenuBarManagerTest, AHideByTheCloseButtonChecksThePolicyAgainAfterThreeTenths) {
    struct Row {
        bool changedMeanwhile;
        QList<Policy> history;
    };
    // onHide sets accessory at once and then re-checks 300 ms later. In row two the test sets
    // regular in between, so the re-check sets accessory again. The history then reads accessory,
    // regular, accessory.
    const Row rows[] = {
        {false, {Policy::accessory}},
        {true, {Policy::accessory, Policy::regular, Policy::accessory}},
    };
    for (const Row& row : rows) {
        tp.activationPolicy.history.clear();
        window.show();
        manager.windowDelegate().onHide(&window);
        EXPECT_EQ(manager.mainWindow(), &window);
        if (row.changedMeanwhile)
            tp.activationPolicy.set(Policy::regular);
        tp.scheduler.advance(299ms);
        tp.scheduler.advance(1ms);
        EXPECT_EQ(tp.activationPolicy.history, row.history);
    }
}

TEST_F(MenuBarManagerTest, ACloseWhileTerminatingClosesAndOtherwiseKeepsTheWindow) {
    manager.showMainWindow();
    QCloseEvent close;
    // An ordinary close is ignored, keeping the window. Once isTerminating is set, the next close
    // is accepted.
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted()) << "the close became a hide";
    manager.windowDelegate().isTerminating = true;
    QCloseEvent last;
    QCoreApplication::sendEvent(&window, &last);
    EXPECT_TRUE(last.isAccepted());
}

TEST_F(MenuBarManagerTest, ASheetCountsOnlyOnAVisibleWindow) {
    struct Row {
        bool visible;
        QVariant sheet;
        bool hasSheet;
    };
    // A sheet counts only when the property is true and the window is visible. An unset value,
    // false, or true on a hidden window all give false.
    const Row rows[] = {
        {true, QVariant(), false},
        {true, false, false},
        {true, true, true},
        {false, true, false},
    };
    for (const Row& row : rows) {
        window.setProperty(MenuBarManager::sheetOpenProperty, row.sheet);
        window.setVisible(row.visible);
        EXPECT_EQ(MenuBarManager::anyWindowHasSheet(), row.hasSheet)
            << row.visible << " " << row.sheet.toString().toStdString();
    }
}

// A menu another program draws (GNOME Shell's top bar), standing in for the status item.
class FakeOutsideMenu : public OutsideMenu {
public:
    void setItems(std::function<QList<OutsideMenuItem>()> items) override {
        items_ = std::move(items);
    }
    bool isShown() const override { return shown; }
    // The stored builder is called on every read, so the items always reflect the current state.
    // Before setItems, the list is empty.
    QList<OutsideMenuItem> items() const { return items_ ? items_() : QList<OutsideMenuItem>(); }

    // This stands for the outside menu being on screen. hasStatusItem reads it through isShown.
    bool shown = false;

private:
    std::function<QList<OutsideMenuItem>()> items_;
};

TEST(MenuBarManagerOutside, TheOutsideMenuGetsEveryItemInOneLineAndActsAsTheStatusItem) {
    TestPlatform tp;
    FakeOutsideMenu outside;
    tp.platform.outsideMenu = &outside;
    MenuBarManager manager{tp.platform, [] { return false; }};
    FakePairBackend pair;
    pair.savedDesktop = QUrl::fromLocalFile("/Pictures/Sunset.jpg");
    pair.savedLogin = QUrl::fromLocalFile("/Pictures/Lake.jpg");
    FakeImageLoader images;
    LoginItemManager loginItems{tp.loginItems};
    manager.setMenuSources(&pair, &images, &loginItems);
    manager.install();

    QStringList lines;
    // A separator becomes "—", and any other item becomes its title, "=", and its action name.
    for (const OutsideMenuItem& item : outside.items())
        lines << (item.separator ? QStringLiteral("—")
                                 : item.title + QLatin1Char('=') + item.action);
    EXPECT_EQ(lines,
              (QStringList{"Desktop: Sunset=open", "Lock Screen: Lake=open", "—",
                           "Swap Wallpapers=swap", "Reapply Wallpapers=reapply",
                           "Browse Wallpapers…=browse", "—", "Pause Switching=pause",
                           "Launch at Login=login", "—", "Open Plindo=open", "Quit Plindo=quit"}));

    emit outside.activated(QStringLiteral("pause"));
    EXPECT_TRUE(pair.paused);
    // Index 7 is "Pause Switching", and its checked flag follows the paused state. An unknown
    // action name changes nothing.
    EXPECT_TRUE(outside.items()[7].checked) << "the switch follows the state";
    emit outside.activated(QStringLiteral("no such action"));
    EXPECT_TRUE(pair.paused);

    // Until the outside menu is shown, hasStatusItem follows tray availability. Once it is shown,
    // it is true either way.
    EXPECT_EQ(manager.hasStatusItem(), QSystemTrayIcon::isSystemTrayAvailable());
    outside.shown = true;
    EXPECT_TRUE(manager.hasStatusItem()) << "closing the window hides it while the menu is there";
}

} // namespace

// The menu is a widget, so this test runs under QApplication.
int main(int argc, char** argv) {
    // Offscreen is used only when no platform is set, so the test runs without a display unless
    // the environment chooses one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
