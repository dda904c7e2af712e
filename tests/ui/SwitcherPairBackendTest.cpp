/*
 * Checks what Apply in the main window's content model does over a real switcher built by
 * SwitcherHarness on two displays. The tests check the switcher's saved desktop and login URLs,
 * the picture each display shows, and the model's toast, alert and sync status. One test calls
 * SwitcherPairBackend::applyAndArm directly and compares its value with the platform's applied
 * message. The fixture sets the displays before the harness makes its switcher. window() hands the
 * window the harness's platform, switcher and image loader, plus a catalog and a fake shell.
 */
#include "ui/SwitcherPairBackend.h"

#include "catalog/SystemWallpaperCatalog.h"
#include "core/SwitcherHarness.h"
#include "support/Await.h"
#include "support/FakeShellServices.h"
#include "ui/ContentViewModel.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// The main window over the real switcher: what Apply does to the pair and the system.
class SwitcherPairBackendTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and h comes before catalog, so h.p.platform exists
    // when the catalog takes it. The displays are set before make() so the switcher is created
    // over two displays.
    SwitcherPairBackendTest() : catalog(h.p.platform) {
        h.p.screens.setDisplays(twoDisplays());
        h.make();
    }
    std::unique_ptr<MainWindow> window() {
        UiServices services;
        services.platform = &h.p.platform;
        services.switcher = h.switcher.get();
        services.images = &h.images;
        services.catalog = &catalog;
        services.shell = &shell;
        return std::make_unique<MainWindow>(services);
    }
    // applyWallpapers finishes asynchronously, so waitUntil keeps pumping until isApplying clears.
    // A failed ASSERT here leaves only this helper, not the calling test.
    void apply(ContentViewModel& model) {
        model.applyWallpapers();
        ASSERT_TRUE(waitUntil([&] { return !model.isApplying(); }));
    }

    SwitcherHarness h;
    SystemWallpaperCatalog catalog;
    FakeShellServices shell;
};

TEST_F(SwitcherPairBackendTest, ApplyArmsThePairAndSetsTheLockScreenOnEveryDisplay) {
    const QUrl desktop = h.image("Desk.png", Qt::red);
    const QUrl login = h.image("Lock.png", Qt::green);
    auto main = window();
    ContentViewModel& model = *main->model();
    model.setImage(ImportTarget::Desktop, desktop);
    model.setImage(ImportTarget::Login, login);
    // Choosing both images with nothing applied yet reads as Pending; after the apply the same
    // model reads Active.
    ASSERT_EQ(model.syncStatus(), SyncStatus::Pending);
    apply(model);
    EXPECT_FALSE(model.notices()->hasAlert()) << model.notices()->alertMessage().toStdString();
    EXPECT_EQ(model.notices()->toastMessage(), "Both wallpapers are set");
    EXPECT_EQ(h.switcher->savedDesktopURL(), desktop);
    EXPECT_EQ(h.switcher->savedLoginURL(), login);
    // Displays 1 and 2 both show the login URL: arming the pair puts the lock-screen picture on
    // every display, not the desktop one.
    EXPECT_EQ(h.p.desktopPictures.shown(1), login);
    EXPECT_EQ(h.p.desktopPictures.shown(2), login);
    EXPECT_EQ(model.syncStatus(), SyncStatus::Active);
}

// The command line prints what the system says about an apply; the window keeps its own toast.
TEST_F(SwitcherPairBackendTest, ApplyAnswersWithTheSystemsAppliedMessage) {
    h.p.systemInfo.applied = QStringLiteral("Done. Lock your screen (Super+L) to see it.");
    SwitcherPairBackend backend(*h.switcher);
    const auto result = await(backend.applyAndArm(h.image("Desk.png"), h.image("Lock.png"), true));
    // await gives an empty optional when the task does not end in time; inside it, the result
    // holds either the message or an error, so both checks must pass before value() is read.
    ASSERT_TRUE(result && *result)
        << (result ? result->error().localizedDescription().toStdString() : "");
    EXPECT_EQ(result->value(), h.p.systemInfo.applied);
}

TEST_F(SwitcherPairBackendTest, RefusedDisplayFailsWithAnAlertAndKeepsTheChoices) {
    const QUrl desktop = h.image("Desk.png");
    const QUrl login = h.image("Lock.png");
    auto main = window();
    ContentViewModel& model = *main->model();
    model.setImage(ImportTarget::Desktop, desktop);
    model.setImage(ImportTarget::Login, login);
    // Display 1 refuses its picture while display 2 still accepts, so one refusal is enough to
    // fail the whole apply.
    h.p.desktopPictures.refusing.insert(1);
    apply(model);
    EXPECT_TRUE(model.notices()->hasAlert());
    EXPECT_EQ(model.notices()->alertTitle(), "Couldn't apply your wallpapers");
    EXPECT_FALSE(model.notices()->alertMessage().isEmpty());
    EXPECT_EQ(model.desktopImage(), desktop);
    EXPECT_EQ(model.loginImage(), login);
    // An empty saved desktop URL shows the pair was never armed after the refusal, even though the
    // model keeps both choices.
    EXPECT_FALSE(h.switcher->savedDesktopURL());
}

TEST_F(SwitcherPairBackendTest, PauseFromTheWindowReachesTheSwitcher) {
    auto main = window();
    main->model()->setPaused(true);
    EXPECT_TRUE(h.switcher->isPaused());
    main->model()->setPaused(false);
    EXPECT_FALSE(h.switcher->isPaused());
}

} // namespace
