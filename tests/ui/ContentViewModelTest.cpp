/*
 * Tests ContentViewModel against fakes: a pair backend that records applies and pause writes, a
 * shell that records calls, an image loader and preview sources. It runs over a TestPlatform whose
 * scheduler, displays, notifications and paths the test drives by hand. The fixture creates real
 * one-byte files so chosen URLs exist. It builds the model only on the first model() call, so a
 * test can set the fakes' saved pair, paused flag or displays before the model reads them. A table
 * test also checks the free functions that derive the sync status, its text and its tone.
 */
#include "ui/ContentViewModel.h"

#include "support/Await.h"
#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "support/FakeShellServices.h"
#include "support/Fakes.h"
#include "ui/WallpaperViewportModel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

class ContentViewModelTest : public ::testing::Test {
protected:
    // Two displays and four existing files. Names such as Gone.jpg are never created, so they
    // stand for deleted files.
    ContentViewModelTest() {
        tp.screens.setDisplays(twoDisplays());
        for (const char* name : {"Sunset.jpg", "Lake.png", "Other.jpg", "Clip.mov"})
            touch(name);
    }

    // Writes one byte so the file exists, and returns its URL.
    QUrl touch(const QString& name) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return url(name);
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }

    // Built lazily, so every fake state a test sets before its first call to model() is in place
    // when the model is constructed.
    ContentViewModel& model() {
        if (!model_)
            model_ = std::make_unique<ContentViewModel>(tp.platform, pair, shell, &images, &sources,
                                                        version);
        return *model_;
    }
    // An empty name clears that side with an empty QUrl, and a non-empty one selects the file in
    // the temporary folder.
    void choose(const QString& desktop, const QString& login) {
        model().setImage(ImportTarget::Desktop, desktop.isEmpty() ? QUrl() : url(desktop));
        model().setImage(ImportTarget::Login, login.isEmpty() ? QUrl() : url(login));
    }
    // Lets awaited futures deliver.
    void settle() {
        // Five rounds of event processing, enough for the fake backend's automatic results to
        // reach the model in these tests.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Finishes the most recent apply (index size - 1), so calling this twice finishes the second
    // apply rather than the first. It then waits until the model leaves the applying state.
    void applyAndFinish(Result<QString> result) {
        model().applyWallpapers();
        ASSERT_FALSE(pair.applies.isEmpty());
        pair.finish(int(pair.applies.size()) - 1, std::move(result));
        ASSERT_TRUE(waitUntil([&] { return !model().isApplying(); }));
    }

    QTemporaryDir dir;
    TestPlatform tp;
    FakePairBackend pair;
    FakeShellServices shell;
    FakeImageLoader images;
    FakePreviewSources sources;
    // Left empty, so the model falls back to its built-in version text.
    std::optional<QString> version;
    std::unique_ptr<ContentViewModel> model_;
};

struct StatusRow {
    bool applying, paused, bothChosen, applied;
    SyncStatus status;
    const char* text;
    Design::Tone tone;
};

// The rows check the order of precedence. Applying with paused set still gives Applying. Applied
// without both sides chosen gives Incomplete, and a chosen pair that is not applied gives Pending.
TEST(SyncStatusTable, FirstMatchWinsWithTextsAndDotColours) {
    const StatusRow rows[] = {
        {true, true, false, false, SyncStatus::Applying, "Applying…", Design::Tone::Neutral},
        {false, true, true, true, SyncStatus::Paused,
         "Paused. Your lock screen matches your desktop.", Design::Tone::Warning},
        {false, false, false, true, SyncStatus::Incomplete, "Pick a wallpaper for each screen",
         Design::Tone::Neutral},
        {false, false, true, false, SyncStatus::Pending, "Ready to apply", Design::Tone::Accent},
        {false, false, true, true, SyncStatus::Active,
         "Active. Each screen keeps its own wallpaper.", Design::Tone::Success},
    };
    for (const StatusRow& row : rows) {
        const SyncStatus status =
            deriveSyncStatus(row.applying, row.paused, row.bothChosen, row.applied);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(syncStatusText(status), QString::fromUtf8(row.text));
        EXPECT_EQ(syncStatusTone(status), row.tone);
    }
}

// The tone the window's status dot reads, as the view model gives it to the QML (the property, not
// the helper): a session notice is a warning over every state, and a change of tone is announced.
TEST_F(ContentViewModelTest, StatusToneFollowsTheStateAndASessionNoticeWarns) {
    // With Sunset and Lake saved, the Sunset/Lake row matches the saved pair (Success), while
    // Sunset/Other does not (Accent).
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    struct Row {
        const char* desktop;
        const char* login;
        bool paused;
        const char* notice;
        Design::Tone tone;
    };
    // The last row shows that a session notice turns the tone to Warning even with nothing chosen.
    const Row rows[] = {
        {"", "", false, "", Design::Tone::Neutral},
        {"Sunset.jpg", "", false, "", Design::Tone::Neutral},
        {"Sunset.jpg", "Other.jpg", false, "", Design::Tone::Accent},
        {"Sunset.jpg", "Lake.png", false, "", Design::Tone::Success},
        {"Sunset.jpg", "Lake.png", true, "", Design::Tone::Warning},
        {"Sunset.jpg", "Lake.png", false, "This desktop shows no layer.", Design::Tone::Warning},
        {"", "", false, "This desktop shows no layer.", Design::Tone::Warning},
    };
    QSignalSpy changed(&model(), &ContentViewModel::statusChanged);
    for (const Row& row : rows) {
        choose(row.desktop, row.login);
        model().setPaused(row.paused);
        model().setSessionNotice(QString::fromUtf8(row.notice));
        const QVariant tone = model().property("statusTone");
        EXPECT_EQ(tone.value<Design::Tone>(), row.tone) << row.desktop << " | " << row.login;
        // When a notice is set it also replaces the status text.
        if (*row.notice) {
            EXPECT_EQ(model().statusText(), QString::fromUtf8(row.notice));
        }
    }
    // The notice is cleared so the next change goes from Accent to Success, which must emit
    // statusChanged at least once.
    model().setSessionNotice({});
    choose("Sunset.jpg", "Other.jpg");
    changed.clear();
    choose("Sunset.jpg", "Lake.png");
    EXPECT_GE(changed.count(), 1) << "Accent to Success is announced";
    EXPECT_EQ(model().property("statusTone").value<Design::Tone>(), Design::Tone::Success);
}

// With one side chosen, swapping is allowed but applying is not. With no side chosen, swapping is
// not allowed either.
TEST_F(ContentViewModelTest, OneSideChosenIsIncompleteWithSwapButNoApply) {
    choose("Sunset.jpg", "");
    EXPECT_EQ(model().syncStatus(), SyncStatus::Incomplete);
    EXPECT_FALSE(model().canApply());
    EXPECT_TRUE(model().canSwap());
    choose("", "");
    EXPECT_FALSE(model().canSwap());
}

// The chosen paths are compared with the saved ones after standardizing, so "/./", "sub/../" and
// "//" still match. The sub folder is created so the paths through it name a real folder.
TEST_F(ContentViewModelTest, PairAppliedComparesStandardizedPaths) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    QDir(dir.path()).mkdir("sub");
    struct Row {
        QString desktop;
        QString login;
        bool applied;
    };
    const QString d = dir.path();
    const Row rows[] = {
        {d + "/Sunset.jpg", d + "/Lake.png", true},
        {d + "/./Sunset.jpg", d + "/sub/../Lake.png", true},
        {d + "/sub/./../Sunset.jpg", d + "//Lake.png", true},
        {d + "/Other.jpg", d + "/Lake.png", false},
        {d + "/Lake.png", d + "/Sunset.jpg", false},
    };
    for (const Row& row : rows) {
        model().setImage(ImportTarget::Desktop, QUrl::fromLocalFile(row.desktop));
        model().setImage(ImportTarget::Login, QUrl::fromLocalFile(row.login));
        EXPECT_EQ(model().isPairApplied(), row.applied) << row.desktop.toStdString();
        EXPECT_EQ(model().syncStatus(), row.applied ? SyncStatus::Active : SyncStatus::Pending);
        EXPECT_EQ(model().canApply(), !row.applied);
    }
    // With no saved login, the chosen pair is never applied.
    pair.savedLogin.reset();
    model().setImage(ImportTarget::Desktop, url("Sunset.jpg"));
    model().setImage(ImportTarget::Login, url("Lake.png"));
    EXPECT_FALSE(model().isPairApplied()) << "a missing saved URL never equals a chosen one";
}

TEST_F(ContentViewModelTest, ApplySuccessShowsToastForItsFullTimeAndBecomesActive) {
    choose("Sunset.jpg", "Lake.png");
    model().applyWallpapers();
    EXPECT_EQ(model().syncStatus(), SyncStatus::Applying);
    ASSERT_EQ(pair.applies.size(), 1);
    EXPECT_EQ(pair.applies[0].desktop, url("Sunset.jpg"));
    EXPECT_EQ(pair.applies[0].login, url("Lake.png"));
    // A manual apply asks for the legacy install; the refresh reapply further down does not.
    EXPECT_TRUE(pair.applies[0].legacyInstall);

    // Finishes the apply with the fake's default result.
    pair.finish(0);
    ASSERT_TRUE(waitUntil([&] { return !model().isApplying(); }));
    EXPECT_EQ(model().notices()->toastMessage(), "Both wallpapers are set");
    EXPECT_TRUE(shell.calls.contains("reassert"));
    EXPECT_EQ(model().syncStatus(), SyncStatus::Active);
    EXPECT_FALSE(model().notices()->hasAlert());

    // The toast lasts 2.5 seconds: it is still shown at 2.4 and gone at 2.5.
    tp.scheduler.advanceSeconds(2.4);
    EXPECT_TRUE(model().notices()->hasToast());
    tp.scheduler.advanceSeconds(0.1);
    EXPECT_FALSE(model().notices()->hasToast());
}

// The toast the window draws is the model's: its text and shown state, and a tap on it hides it.
TEST_F(ContentViewModelTest, TheWindowsToastIsTheModelsToast) {
    // The window reads the toast as a ToastTimer object exposed through the notices' toast
    // property.
    auto* toast = model().notices()->property("toast").value<ToastTimer*>();
    ASSERT_TRUE(toast);
    EXPECT_FALSE(toast->shown());
    QSignalSpy changed(model().notices(), &WindowNotices::toastChanged);
    choose("Sunset.jpg", "Lake.png");
    applyAndFinish(pair.appliedText);
    EXPECT_TRUE(toast->shown());
    EXPECT_EQ(toast->text(), "Both wallpapers are set");
    // One change when the toast appears and one when it is dismissed.
    EXPECT_EQ(changed.count(), 1);
    QMetaObject::invokeMethod(toast, "dismiss");
    EXPECT_FALSE(model().notices()->hasToast());
    // The text stays set after dismissal so the toast can animate out with its words.
    EXPECT_EQ(toast->text(), "Both wallpapers are set") << "kept while the toast leaves";
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ContentViewModelTest, VideoLockScreenGetsTheLiveToast) {
    choose("Sunset.jpg", "Clip.mov");
    applyAndFinish(pair.appliedText);
    EXPECT_EQ(model().notices()->toastMessage(), "Your live lock screen is on");
}

TEST_F(ContentViewModelTest, ApplyFailureAlertsAndKeepsBothChoices) {
    choose("Sunset.jpg", "Lake.png");
    // The alert text is the error's message, and the failure keeps both choices and leaves the
    // pair Pending.
    applyAndFinish(Error("WallpaperSwitcherError", 1, "The desktop file is missing."));
    EXPECT_TRUE(model().notices()->hasAlert());
    EXPECT_EQ(model().notices()->alertTitle(), "Couldn't apply your wallpapers");
    EXPECT_EQ(model().notices()->alertMessage(), "The desktop file is missing.");
    EXPECT_EQ(model().desktopImage(), url("Sunset.jpg"));
    EXPECT_EQ(model().loginImage(), url("Lake.png"));
    EXPECT_EQ(model().syncStatus(), SyncStatus::Pending);
    EXPECT_FALSE(model().notices()->hasToast());
    model().notices()->dismissAlert();
    EXPECT_FALSE(model().notices()->hasAlert());
    EXPECT_TRUE(model().notices()->alertId().isEmpty());
}

// Identical failures get distinct alert ids, so the window sees a second alert rather than the
// same one again.
TEST_F(ContentViewModelTest, TwoAlertsWithTheSameTextsAreTwoAlerts) {
    choose("Sunset.jpg", "Lake.png");
    QSignalSpy changed(model().notices(), &WindowNotices::alertChanged);
    applyAndFinish(Error("WallpaperSwitcherError", 1, "The desktop file is missing."));
    const QString first = model().notices()->alertId();
    applyAndFinish(Error("WallpaperSwitcherError", 1, "The desktop file is missing."));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(model().notices()->alertId(), first);
    EXPECT_EQ(model().notices()->alertMessage(), "The desktop file is missing.");
}

// The second toast starts at 1.0 s and lasts 2.5 s on its own. At 3.4 s in total the first one
// would have ended, but the second is still shown. It is gone at 3.5 s.
TEST_F(ContentViewModelTest, SecondToastWithinTheTimeLastsItsFullTime) {
    choose("Sunset.jpg", "Lake.png");
    applyAndFinish(pair.appliedText);
    tp.scheduler.advanceSeconds(1.0);
    choose("Other.jpg", "Clip.mov");
    applyAndFinish(pair.appliedText);
    EXPECT_EQ(model().notices()->toastMessage(), "Your live lock screen is on");
    tp.scheduler.advanceSeconds(2.4); // past the first toast's end
    EXPECT_TRUE(model().notices()->hasToast());
    tp.scheduler.advanceSeconds(0.1);
    EXPECT_FALSE(model().notices()->hasToast());
}

// A dismissed toast's pending timer fires without emitting toastChanged again.
TEST_F(ContentViewModelTest, TappingTheToastHidesItAndItsTimerStaysHarmless) {
    choose("Sunset.jpg", "Lake.png");
    applyAndFinish(pair.appliedText);
    model().notices()->dismissToast();
    EXPECT_FALSE(model().notices()->hasToast());
    QSignalSpy spy(model().notices(), &WindowNotices::toastChanged);
    tp.scheduler.advanceSeconds(3);
    EXPECT_EQ(spy.count(), 0);
}

// The saved pair is Sunset/Lake, so swapping the chosen sides makes the pair Pending without
// writing anything.
TEST_F(ContentViewModelTest, SwapExchangesWithoutApplying) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    choose("Sunset.jpg", "Lake.png");
    ASSERT_EQ(model().syncStatus(), SyncStatus::Active);
    model().swap();
    EXPECT_EQ(model().desktopImage(), url("Lake.png"));
    EXPECT_EQ(model().loginImage(), url("Sunset.jpg"));
    EXPECT_EQ(model().syncStatus(), SyncStatus::Pending);
    EXPECT_TRUE(pair.applies.isEmpty());
    EXPECT_EQ(model().desktopViewport()->url(), url("Lake.png"));
}

TEST_F(ContentViewModelTest, ClearingAfterApplyIsIncomplete) {
    choose("Sunset.jpg", "Lake.png");
    applyAndFinish(pair.appliedText);
    // Clearing one side through its viewport empties that image and drops the status back to
    // Incomplete.
    model().loginViewport()->clear();
    EXPECT_TRUE(model().loginImage().isEmpty());
    EXPECT_EQ(model().syncStatus(), SyncStatus::Incomplete);
}

TEST_F(ContentViewModelTest, NotificationsDriveTheWindow) {
    // With autoResult set, the fake completes each apply by itself, and settle() lets that result
    // arrive.
    pair.autoResult = pair.appliedText;
    choose("Sunset.jpg", "Lake.png");

    tp.notifications.post(Notifications::setWallpapers);
    settle();
    ASSERT_EQ(pair.applies.size(), 1);

    // Opening the browser by notification hides the settings.
    model().setSettingsVisible(true);
    tp.notifications.post(Notifications::openWallpaperBrowser);
    EXPECT_FALSE(model().showingSettings());
    EXPECT_TRUE(model().showingBrowser());

    // The swap notification both swaps and applies, unlike swap().
    tp.notifications.post(Notifications::swapWallpapers);
    settle();
    ASSERT_EQ(pair.applies.size(), 2);
    EXPECT_EQ(pair.applies[1].desktop, url("Lake.png"));
    EXPECT_EQ(pair.applies[1].login, url("Sunset.jpg"));

    tp.notifications.post(Notifications::openMainWindow);
    EXPECT_TRUE(shell.calls.contains("showMainWindow"));

    // A state-change notification copies the backend's paused flag and saved desktop into the
    // model without writing the flag back.
    pair.paused = true;
    pair.savedDesktop = url("Other.jpg");
    tp.notifications.post(Notifications::plindoStateChanged);
    EXPECT_TRUE(model().isPaused());
    EXPECT_EQ(model().desktopImage(), url("Other.jpg"));
    EXPECT_TRUE(pair.pauseWrites.isEmpty()) << "mirroring the flag does not write it back";
}

TEST_F(ContentViewModelTest, RefreshNotificationForcesTheAutomaticReapply) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    // reappliedAtLaunch stops appear() from reapplying. The refresh notification then forces one
    // apply, without the legacy install and without a toast.
    pair.reappliedAtLaunch = true;
    pair.autoResult = pair.appliedText;
    model().appear();
    EXPECT_TRUE(pair.applies.isEmpty());
    tp.notifications.post(Notifications::refreshWallpaperPreviews);
    settle();
    ASSERT_EQ(pair.applies.size(), 1);
    EXPECT_FALSE(pair.applies[0].legacyInstall);
    EXPECT_FALSE(model().notices()->hasToast());
}

// appear() loads the saved pair and reapplies it once. Its failure stays silent, and a second
// appear() does not apply again.
TEST_F(ContentViewModelTest, AutoReapplyAppliesTheSavedPairOnceWithoutToast) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    model().appear();
    EXPECT_EQ(model().desktopImage(), url("Sunset.jpg"));
    EXPECT_EQ(model().loginImage(), url("Lake.png"));
    ASSERT_EQ(pair.applies.size(), 1);
    EXPECT_EQ(model().syncStatus(), SyncStatus::Applying);
    pair.finish(0, Error("X", 1, "ignored"));
    ASSERT_TRUE(waitUntil([&] { return !model().isApplying(); }));
    EXPECT_FALSE(model().notices()->hasAlert());
    EXPECT_FALSE(model().notices()->hasToast());
    model().appear();
    EXPECT_EQ(pair.applies.size(), 1);
}

// A saved desktop whose file is gone is replaced by what display 1 shows, and nothing is applied.
TEST_F(ContentViewModelTest, AutoReapplyWithSavedDesktopDeletedShowsTheSystemWallpaper) {
    pair.savedDesktop = url("Gone.jpg");
    pair.savedLogin = url("Lake.png");
    tp.desktopPictures.show(1, url("Other.jpg"));
    model().appear();
    EXPECT_EQ(model().desktopImage(), url("Other.jpg"));
    EXPECT_EQ(model().loginImage(), url("Lake.png"));
    EXPECT_TRUE(pair.applies.isEmpty());
}

// With no display to ask, the missing saved URL is kept as it is.
TEST_F(ContentViewModelTest, AutoReapplyWithSavedDesktopDeletedAndNoDisplayKeepsTheSavedURL) {
    tp.screens.setDisplays({});
    pair.savedDesktop = url("Gone.jpg");
    pair.savedLogin = url("Lake.png");
    model().appear();
    EXPECT_EQ(model().desktopImage(), url("Gone.jpg"));
    EXPECT_TRUE(pair.applies.isEmpty());
}

// A missing saved lock screen is replaced by the backend's current login image, and nothing is
// applied.
TEST_F(ContentViewModelTest, AutoReapplyWithSavedLockScreenDeletedShowsTheCurrentLoginImage) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Gone.png");
    pair.currentLoginImage = url("Other.jpg");
    model().appear();
    EXPECT_EQ(model().desktopImage(), url("Sunset.jpg"));
    EXPECT_EQ(model().loginImage(), url("Other.jpg"));
    EXPECT_TRUE(pair.applies.isEmpty());
}

// While paused, appear() neither loads the cards nor applies.
TEST_F(ContentViewModelTest, AutoReapplyWhilePausedDoesNothing) {
    pair.paused = true;
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    model().appear();
    EXPECT_TRUE(model().desktopImage().isEmpty());
    EXPECT_TRUE(pair.applies.isEmpty());
    EXPECT_EQ(model().syncStatus(), SyncStatus::Paused);
}

// After a launch reapply, appear() only shows the saved pair, which already counts as Active.
TEST_F(ContentViewModelTest, AutoReapplyAfterTheLaunchReapplyOnlyShowsThePair) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    pair.reappliedAtLaunch = true;
    model().appear();
    EXPECT_EQ(model().syncStatus(), SyncStatus::Active);
    EXPECT_TRUE(pair.applies.isEmpty());
}

// appear() reads the paused, login-item and dock switches without calling their setters, so the
// shell sees only "attach" and no pause is written.
TEST_F(ContentViewModelTest, AppearReadsTheSwitchesWithoutRunningTheirHandlers) {
    pair.paused = true;
    shell.loginItemEnabled = true;
    shell.dockIconHidden = true;
    model().appear();
    EXPECT_TRUE(model().isPaused());
    EXPECT_TRUE(model().settings()->launchAtLogin());
    EXPECT_TRUE(model().settings()->hideDockIcon());
    EXPECT_EQ(shell.calls, QStringList{"attach"});
    EXPECT_TRUE(pair.pauseWrites.isEmpty());
}

// Turning launch at login on asks first. Declining turns the switch back off, confirming registers
// the item, and turning it off unregisters it.
TEST_F(ContentViewModelTest, LaunchAtLoginSwitch) {
    model().settings()->setLaunchAtLogin(true);
    EXPECT_TRUE(model().settings()->showingLoginPrompt());
    model().settings()->declineLoginPrompt();
    EXPECT_FALSE(model().settings()->launchAtLogin());
    EXPECT_FALSE(model().settings()->showingLoginPrompt());

    model().settings()->setLaunchAtLogin(true);
    model().settings()->confirmLoginPrompt();
    EXPECT_TRUE(model().settings()->launchAtLogin());
    EXPECT_TRUE(shell.loginItemEnabled);

    model().settings()->setLaunchAtLogin(false);
    EXPECT_TRUE(shell.calls.contains("disableLoginItem"));
    EXPECT_FALSE(shell.loginItemEnabled);
}

// When the shell already has the item registered, turning the switch on neither prompts nor
// registers again.
TEST_F(ContentViewModelTest, LaunchAtLoginAlreadyRegisteredShowsNoPrompt) {
    shell.loginItemEnabled = true;
    model().settings()->setLaunchAtLogin(true);
    EXPECT_FALSE(model().settings()->showingLoginPrompt());
    EXPECT_FALSE(shell.calls.contains("enableLoginItem"));
}

// A refused registration turns the switch back off and shows the shell's error text in an alert.
TEST_F(ContentViewModelTest, LaunchAtLoginRefusedTurnsTheSwitchOffWithAnAlert) {
    shell.enableError = Error("LoginItemError", 0, "Auto-start requires Plindo to live ...");
    model().settings()->setLaunchAtLogin(true);
    model().settings()->confirmLoginPrompt();
    EXPECT_FALSE(model().settings()->launchAtLogin());
    EXPECT_EQ(model().notices()->alertTitle(), "Couldn't turn on Launch at Login");
    EXPECT_EQ(model().notices()->alertMessage(), "Auto-start requires Plindo to live ...");
}

// Pausing writes true to the backend and empties the cards. Resuming writes false and fills them
// again from the saved pair.
TEST_F(ContentViewModelTest, PauseSwitchWritesTheSwitcherAndResumingSyncsTheCards) {
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    model().setPaused(true);
    EXPECT_EQ(pair.pauseWrites, QList<bool>{true});
    EXPECT_EQ(model().syncStatus(), SyncStatus::Paused);
    EXPECT_TRUE(model().desktopImage().isEmpty());
    model().setPaused(false);
    EXPECT_EQ(pair.pauseWrites, (QList<bool>{true, false}));
    EXPECT_EQ(model().desktopImage(), url("Sunset.jpg"));
    EXPECT_EQ(model().syncStatus(), SyncStatus::Active);
}

TEST_F(ContentViewModelTest, ResumeButtonResumesOnceAndSyncs) {
    pair.paused = true;
    pair.savedDesktop = url("Sunset.jpg");
    pair.savedLogin = url("Lake.png");
    // Builds the model so it exists when the state-change notification is posted.
    model();
    tp.notifications.post(Notifications::plindoStateChanged);
    ASSERT_TRUE(model().isPaused());
    model().resume();
    EXPECT_FALSE(model().isPaused());
    EXPECT_EQ(pair.pauseWrites, QList<bool>{false});
    EXPECT_EQ(model().syncStatus(), SyncStatus::Active);
}

// The dock icon is hidden at once, and the main window is shown only when the scheduler runs its
// pending work.
TEST_F(ContentViewModelTest, HidingTheDockIconShowsTheWindowAfterTheCurrentEvent) {
    model().settings()->setHideDockIcon(true);
    EXPECT_EQ(shell.calls, QStringList{"hideDockIcon"});
    tp.scheduler.runPending();
    EXPECT_EQ(shell.calls, (QStringList{"hideDockIcon", "showMainWindow"}));
    model().settings()->setHideDockIcon(false);
    tp.scheduler.runPending();
    EXPECT_EQ(shell.calls.last(), "showDockIcon");
}

// The fixture passes no version, so the fallback text is shown; a given version is used as passed.
TEST_F(ContentViewModelTest, VersionFallsBackWhenTheBundleHasNone) {
    EXPECT_EQ(model().settings()->versionText(), "Version 1.0.3");
    ContentViewModel other(tp.platform, pair, shell, &images, &sources, QString("2.4.1"));
    EXPECT_EQ(other.settings()->versionText(), "Version 2.4.1");
}

// The panel remembers which side asked for it. Finishing stores the file on that side only, and
// cancelling closes the panel and stores nothing.
TEST_F(ContentViewModelTest, OpenPanelStoresTheFileOnTheSideThatAsked) {
    model().loginViewport()->pick();
    EXPECT_TRUE(model().openPanel()->isOpen());
    EXPECT_EQ(model().openPanel()->target(), ImportTarget::Login);
    model().openPanel()->finish(url("Lake.png"));
    EXPECT_EQ(model().loginImage(), url("Lake.png"));
    EXPECT_TRUE(model().desktopImage().isEmpty());
    model().desktopViewport()->pick();
    model().openPanel()->cancel();
    EXPECT_FALSE(model().openPanel()->isOpen());
    EXPECT_TRUE(model().desktopImage().isEmpty());
}

} // namespace

namespace {

TEST_F(ContentViewModelTest, TheApplyCommandPostsForTheWindowAndShowsThePlatformsKeys) {
    pair.autoResult = pair.appliedText;
    QStringList posted;
    QObject::connect(&tp.notifications, &NotificationCenter::posted,
                     [&](const QString& name) { posted << name; });
    choose("Sunset.jpg", "Lake.png");
    // Applying goes through a posted setWallpapers notification that the model then handles
    // itself, so the apply count rises only after settle().
    model().postApplyCommand();
    settle();
    EXPECT_EQ(posted, QStringList{Notifications::setWallpapers});
    ASSERT_EQ(pair.applies.size(), 1);
    EXPECT_EQ(pair.applies[0].desktop, url("Sunset.jpg"));

    choose("Sunset.jpg", "");
    model().postApplyCommand();
    settle();
    EXPECT_EQ(pair.applies.size(), 1) << "with a side missing the command does nothing";

    // The key text is the apply shortcut's platform text, and the button help embeds Ctrl+Return's
    // platform text.
    EXPECT_EQ(ContentViewModel::applyCommandKeys(),
              ContentViewModel::applyCommandSequence().toString(QKeySequence::NativeText));
    EXPECT_EQ(ContentViewModel::applyButtonHelp(),
              QStringLiteral("Apply both wallpapers (%1)")
                  .arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)));
    EXPECT_FALSE(ContentViewModel::applyButtonHelp().contains(QChar(0x2318)))
        << "the Command sign belongs to a Mac only";
}

} // namespace

namespace {

TEST_F(ContentViewModelTest, ASheetIsOpenWhileTheBrowserAnAlertThePromptOrTheOpenPanelIsUp) {
    struct Row {
        const char* what;
        std::function<void(ContentViewModel&)> open;
        std::function<void(ContentViewModel&)> close;
    };
    // The rows share one model and run in order. The alert row sets a failing autoResult and
    // chooses a pair before applying, so the apply fails and raises an alert.
    const Row rows[] = {
        {"browser", [](ContentViewModel& m) { m.setShowingBrowser(true); },
         [](ContentViewModel& m) { m.setShowingBrowser(false); }},
        {"alert",
         [this](ContentViewModel& m) {
             pair.autoResult = Result<QString>(Error("WallpaperSwitcherError", 2, "Unreadable."));
             choose("Sunset.jpg", "Lake.png");
             m.applyWallpapers();
             settle();
         },
         [](ContentViewModel& m) { m.notices()->dismissAlert(); }},
        {"login prompt", [](ContentViewModel& m) { m.settings()->setLaunchAtLogin(true); },
         [](ContentViewModel& m) { m.settings()->declineLoginPrompt(); }},
        {"open panel", [](ContentViewModel& m) { m.desktopViewport()->pick(); },
         [](ContentViewModel& m) { m.openPanel()->cancel(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QSignalSpy changed(&model(), &ContentViewModel::sheetOpenChanged);
        EXPECT_FALSE(model().isSheetOpen());
        row.open(model());
        EXPECT_TRUE(model().isSheetOpen());
        row.close(model());
        EXPECT_FALSE(model().isSheetOpen());
        // Opening and closing each emit at least one sheetOpenChanged.
        EXPECT_GE(changed.count(), 2);
    }
}

} // namespace

namespace {

TEST_F(ContentViewModelTest, TheOpenPanelStartsInPicturesAndOffersImagesAndMoviesOnly) {
    // The open panel starts at home until a Pictures folder exists, then at Pictures.
    EXPECT_EQ(model().openPanel()->folder(), QUrl::fromLocalFile(tp.paths.homeDirectory()))
        << "no pictures folder yet";
    QDir().mkpath(tp.paths.picturesDirectory());
    EXPECT_EQ(model().openPanel()->folder(), QUrl::fromLocalFile(tp.paths.picturesDirectory()));
    EXPECT_EQ(tp.paths.picturesDirectory(), tp.paths.homeDirectory() + "/Pictures");

    const QStringList filters = OpenPanelModel::filters();
    ASSERT_EQ(filters.size(), 1);
    // Takes the patterns between the parentheses. For example, "Images (*.jpg *.png)" becomes
    // "*.jpg *.png", which is split on spaces.
    const QStringList patterns =
        filters.first().section('(', 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    for (const char* offered : {"*.jpg", "*.jpeg", "*.png", "*.heic", "*.tiff", "*.webp", "*.mov",
                                "*.mp4", "*.m4v", "*.mkv"})
        EXPECT_TRUE(patterns.contains(offered)) << offered;
    for (const char* refused : {"*", "*.*", "*.txt", "*.pdf", "*.zip"})
        EXPECT_FALSE(patterns.contains(refused)) << refused;
}

} // namespace

TEST_F(ContentViewModelTest, VideoPausingSwitchesReadAndWriteThePairsSettings) {
    QSignalSpy changed(model().settings(), &SettingsCardModel::videoPausingChanged);
    EXPECT_TRUE(model().settings()->pauseVideoWhenCovered());
    EXPECT_TRUE(model().settings()->pauseVideoOnBattery());
    const struct {
        bool covered, battery;
        int changes;
    } steps[] = {{false, true, 1}, {false, false, 2}, {false, false, 2}, {true, true, 4}};
    for (const auto& step : steps) {
        model().settings()->setPauseVideoWhenCovered(step.covered);
        model().settings()->setPauseVideoOnBattery(step.battery);
        EXPECT_EQ(pair.videoWhenCovered, step.covered);
        EXPECT_EQ(pair.videoOnBattery, step.battery);
        EXPECT_EQ(model().settings()->pauseVideoWhenCovered(), step.covered);
        EXPECT_EQ(model().settings()->pauseVideoOnBattery(), step.battery);
        EXPECT_EQ(changed.size(), step.changes);
    }
}
