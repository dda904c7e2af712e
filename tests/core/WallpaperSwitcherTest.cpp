// The pair: loading, validity, pause, applying, arming, the launch re-apply and the hand-back at
// quit.
#include "SwitcherHarness.h"
#include "core/WallpaperImageStore.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// The exact text a successful apply returns when no legacy login step runs. The version table
// below also expects it for a legacy install on major version 26.
const QString doneMessage = "Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper.";
// Returned instead of doneMessage when the legacy install flag is set and the system major version
// is below 26. In the table below, versions 15 and 25 return it and 26 does not.
const QString legacyMessage = "Wallpapers set. Log out or restart to see the boot login screen.";

// Counts the recorded calls that set `url` with the fitting options, which is how the arming step
// sets a display. With the harness's two displays, one arming shows up as 2, so the tests can
// count armings and ignore the plain sets made by the service.
int fittingSets(const FakeDesktopPictures& pictures, const QUrl& url) {
    int n = 0;
    for (const auto& call : pictures.calls())
        n += (call.url == url && call.options == DesktopImageOptions::fitting()) ? 1 : 0;
    return n;
}

} // namespace

// ---- loading and validity

TEST(WallpaperSwitcherLoading, SavedStateTable) {
    // One row per saved state. A null kind leaves that key unwritten. An empty expected video flag
    // means that side should load no source at all, and `valid` is what hasValidChoices must
    // report.
    struct Case {
        const char* name;
        const char* desktopKind; // nullptr: key absent
        bool desktopExists;
        const char* loginKind;
        bool loginExists;
        std::optional<bool> desktopVideo; // none: no desktop choice
        std::optional<bool> loginVideo;
        bool valid;
    };
    // The rows pin the rules. An absent kind loads as an image. A missing desktop file drops the
    // desktop side and makes the pair invalid. A missing lock video still loads and stays valid,
    // but a missing lock image does not. Kinds match case-sensitively, so "Image" and "Video" load
    // neither side.
    const Case cases[] = {
        {"both images", "image", true, "image", true, false, false, true},
        {"kinds absent", nullptr, true, nullptr, true, false, false, true},
        {"desktop file gone", "image", false, "image", true, std::nullopt, false, false},
        {"lock video gone", "image", true, "video", false, false, true, true},
        {"lock image gone", "image", true, "image", false, false, std::nullopt, false},
        {"capitalised kinds", "Image", true, "Video", true, std::nullopt, std::nullopt, false},
        {"desktop video", "video", true, "image", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row builds a fresh harness, so no defaults, files or fake calls carry over from one
        // row to the next.
        SwitcherHarness h;
        // A missing file is only a path under the harness folder that is never written, so the
        // saved key points at nothing.
        const QUrl desktop =
            c.desktopExists ? h.image("desktop.png") : QUrl::fromLocalFile(h.path("nodesk.png"));
        const QUrl login =
            c.loginExists ? h.image("login.png") : QUrl::fromLocalFile(h.path("gone.mov"));
        h.p.defaults.setString("PlindoDesktopImagePath", desktop.toLocalFile());
        h.p.defaults.setString("PlindoLoginImagePath", login.toLocalFile());
        if (c.desktopKind)
            h.p.defaults.setString("PlindoDesktopSourceKind", c.desktopKind);
        if (c.loginKind)
            h.p.defaults.setString("PlindoLoginSourceKind", c.loginKind);
        // The switcher reads the saved keys while it is being built, so every expectation below is
        // about construction alone.
        WallpaperSwitcher& s = h.make();

        // Presence is compared before any dereference, so the `->` below runs only when the row
        // expects a source and one was loaded.
        ASSERT_EQ(s.savedDesktopSource().has_value(), c.desktopVideo.has_value());
        ASSERT_EQ(s.savedLoginSource().has_value(), c.loginVideo.has_value());
        // When no desktop source loads, the saved URL accessor must be empty as well, not left
        // pointing at the stale path.
        if (c.desktopVideo)
            EXPECT_EQ(s.savedDesktopSource()->isVideo(), *c.desktopVideo);
        else
            EXPECT_FALSE(s.savedDesktopURL());
        if (c.loginVideo) {
            EXPECT_EQ(s.savedLoginSource()->isVideo(), *c.loginVideo);
        }
        EXPECT_EQ(s.hasValidChoices(), c.valid);
        EXPECT_FALSE(s.isPaused());
        // Loading never rewrites the saved keys.
        EXPECT_EQ(h.p.defaults.writeCount("PlindoDesktopImagePath"), 1);
        // The pause key is never written in this test, so a count of 0 shows that loading did not
        // write it. The count of 1 above is the harness's own setString.
        EXPECT_EQ(h.p.defaults.writeCount("PlindoPaused"), 0);
    }
}

// A missing lock video still counts as a valid choice, so startup keeps it. It cannot be required
// for an apply, though, and requireLogin refuses it with the same text as a missing lock image.
TEST(WallpaperSwitcherLoading, MissingLockVideoIsValidButNotRequirable) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    h.save(desktop, "image", QUrl::fromLocalFile(h.path("gone.mov")), "video");
    WallpaperSwitcher& s = h.make();
    EXPECT_TRUE(s.hasValidChoices());
    // requireLogin returns a Result instead of throwing, so the refusal is read from the error
    // side.
    Result<LoginSource> login = s.requireLogin();
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error().localizedDescription(),
              "Choose a lock-screen image first, then try again.");
    // The desktop side is checked separately: its file exists, so requireDesktop succeeds even
    // though the lock side fails.
    ASSERT_TRUE(s.requireDesktop().ok());
    EXPECT_EQ(s.requireDesktop().value(), DesktopSource::image(desktop));
}

// A valid saved pair is put on screen during construction. The system picture on both displays
// becomes the lock image, the canvas windows carry the desktop, and a reconcile period starts.
TEST(WallpaperSwitcherLoading, ValidPairIsShownAtOnce) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    h.save(desktop, "image", login, "image");
    WallpaperSwitcher& s = h.make();
    // Displays 1 and 2 are the harness's two displays. Both show the login URL, because the system
    // picture serves as the lock screen while the canvas covers the desktop.
    EXPECT_EQ(h.p.desktopPictures.shown(1), login);
    EXPECT_EQ(h.p.desktopPictures.shown(2), login);
    // Exactly one fitting set per display: construction arms once, without a plain service pass
    // first.
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 2);
    ASSERT_TRUE(s.canvas().content());
    EXPECT_EQ(*s.canvas().content(), DesktopSource::image(desktop));
    // One canvas window per numbered display.
    EXPECT_EQ(h.windows.visibleWindows().size(), 2);
    EXPECT_TRUE(s.isReconciling());
    // The reconcile period ends 15 seconds after the moment of construction on the fake
    // scheduler's clock.
    EXPECT_EQ(s.settlesAt(), h.p.scheduler.now().addSecs(15));
}

// A saved pause is read back, but the load applies nothing: no display call, no window and no
// reconcile.
TEST(WallpaperSwitcherLoading, SavedPauseIsLoadedWithoutItsEffects) {
    SwitcherHarness h;
    h.save(h.image("desktop.png"), "image", h.image("login.png"), "image");
    h.p.defaults.setBool("PlindoPaused", true);
    WallpaperSwitcher& s = h.make();
    EXPECT_TRUE(s.isPaused());
    // The single write is the harness's setBool above, so loading the pause does not write it
    // back.
    EXPECT_EQ(h.p.defaults.writeCount("PlindoPaused"), 1);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
    EXPECT_TRUE(h.windows.windows.isEmpty());
    EXPECT_FALSE(s.isReconciling());
}

// The pair is armed first (two visible windows), so pausing has something to tear down.
TEST(WallpaperSwitcherPause, PauseTwiceThenResume) {
    SwitcherHarness h;
    const QUrl login = h.image("login.png");
    h.save(h.image("desktop.png"), "image", login, "image");
    WallpaperSwitcher& s = h.make();
    ASSERT_EQ(h.windows.visibleWindows().size(), 2);

    // Pausing is not deduplicated: each call writes the key, as the count of 2 below shows.
    s.setPaused(true);
    s.setPaused(true);
    EXPECT_EQ(h.p.defaults.writeCount("PlindoPaused"), 2);
    EXPECT_EQ(h.p.defaults.boolean("PlindoPaused"), true);
    // Pausing removes every canvas window, clears the canvas content and ends reconciling.
    EXPECT_TRUE(h.windows.liveWindows().isEmpty());
    EXPECT_FALSE(s.canvas().content());
    EXPECT_FALSE(s.isReconciling());

    // Sweeps do nothing while paused, not even the repair of an empty display.
    h.p.desktopPictures.show(1, std::nullopt);
    // Calls are cleared after blanking display 1, so only what the sweeps do next is counted.
    h.p.desktopPictures.clearCalls();
    // Thirty fake seconds give any scheduled sweep time to run. Display 1 is empty, yet nothing is
    // set on it.
    h.p.scheduler.advanceSeconds(30);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());

    // Resuming writes false and re-arms at once: windows come back, display 1 gets the lock image
    // again and reconciling restarts.
    s.setPaused(false);
    EXPECT_EQ(h.p.defaults.boolean("PlindoPaused"), false);
    EXPECT_EQ(h.windows.visibleWindows().size(), 2);
    EXPECT_EQ(h.p.desktopPictures.shown(1), login);
    EXPECT_TRUE(s.isReconciling());
}

// With nothing saved there is no desktop choice, so persistDesktopSource writes neither desktop
// key.
TEST(WallpaperSwitcherPause, PersistDesktopSourceWritesOnlyWhenSet) {
    SwitcherHarness h;
    WallpaperSwitcher& s = h.make();
    s.persistDesktopSource();
    EXPECT_FALSE(h.saved("PlindoDesktopImagePath"));
    EXPECT_FALSE(h.saved("PlindoDesktopSourceKind"));
}

// ---- applyAndArm

TEST(WallpaperSwitcherApply, RefusalsBeforeAnyWork) {
    // Each row sets up one reason to refuse before any work. The expected error kind is compared
    // with `is`.
    struct Case {
        const char* name;
        bool paused;
        bool saveLogin;
        bool saveDesktop;
        WallpaperSwitcherError expected;
    };
    // The "paused" row has both images saved, so it shows the pause check comes first. The other
    // rows save one side each and leave the kinds unset, which reads as image.
    const Case cases[] = {
        {"paused", true, true, true, WallpaperSwitcherError::paused},
        {"no lock", false, false, true, WallpaperSwitcherError::missingLockImage},
        {"no desktop", false, true, false, WallpaperSwitcherError::missingDesktopImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitcherHarness h;
        if (c.saveLogin) {
            h.p.defaults.setString("PlindoLoginImagePath", h.image("login.png").toLocalFile());
        }
        if (c.saveDesktop)
            h.p.defaults.setString("PlindoDesktopImagePath", h.image("desk.png").toLocalFile());
        h.p.defaults.setBool("PlindoPaused", c.paused);
        WallpaperSwitcher& s = h.make();
        // Construction may already have set the displays, so its calls are cleared and only the
        // apply's calls are counted.
        h.p.desktopPictures.clearCalls();
        // Passing no source for either side asks for the saved pair. The result is checked for
        // presence before it is dereferenced.
        auto result = await(s.applyAndArm(std::nullopt, std::nullopt));
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->ok());
        EXPECT_TRUE(result->error().is(c.expected));
        EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
        // A refusal emits no state change.
        EXPECT_EQ(h.stateChangedCount(), 0);
    }
}

// When only one side is given, the other side comes from the saved choice if its file exists, and
// otherwise from what display 1 shows. Display 2's picture is never used.
TEST(WallpaperSwitcherApply, ASideNotGivenFallsBackToWhatTheMainDisplayShows) {
    enum class Given { desktop, login };
    enum class Saved { nothing, missingFile, usable };
    enum class Shown { image, nothing, notAnImage };
    struct Case {
        const char* name;
        Given given;
        Saved otherSaved;
        Shown mainShows;
        // An empty refusal means the apply must succeed.
        std::optional<WallpaperSwitcherError> refusal; // none: the apply goes through
    };
    // In the last two rows display 1 shows a file whose content is not a picture, so there is
    // nothing to fall back to. A saved file that is gone does not help either, and the apply is
    // refused naming the side that is missing.
    const Case cases[] = {
        {"desktop first, shown image as lock", Given::desktop, Saved::nothing, Shown::image, {}},
        {"lock first, shown image as desktop", Given::login, Saved::nothing, Shown::image, {}},
        {"saved lock file gone", Given::desktop, Saved::missingFile, Shown::image, {}},
        {"saved desktop file gone", Given::login, Saved::missingFile, Shown::image, {}},
        {"saved lock kept", Given::desktop, Saved::usable, Shown::image, {}},
        {"saved desktop kept", Given::login, Saved::usable, Shown::image, {}},
        {"nothing shown, no lock", Given::desktop, Saved::nothing, Shown::nothing,
         WallpaperSwitcherError::missingLockImage},
        {"nothing shown, no desktop", Given::login, Saved::nothing, Shown::nothing,
         WallpaperSwitcherError::missingDesktopImage},
        {"no image shown, no lock", Given::desktop, Saved::missingFile, Shown::notAnImage,
         WallpaperSwitcherError::missingLockImage},
        {"no image shown, no desktop", Given::login, Saved::nothing, Shown::notAnImage,
         WallpaperSwitcherError::missingDesktopImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitcherHarness h;
        // Distinct colours make each test picture a different file with different content.
        const QUrl chosen = h.image("chosen.png", Qt::red);
        const QUrl saved = h.image("saved.png", Qt::green);
        const QUrl onMain = h.image("main.png", Qt::yellow);
        const QUrl onSecond = h.image("second.png", Qt::cyan);
        // The .png name carries text content, so the fallback has to judge the file by content,
        // not by extension.
        const QUrl notAnImage = h.file("notes.png", "not a picture");
        const char* otherPathKey =
            c.given == Given::desktop ? "PlindoLoginImagePath" : "PlindoDesktopImagePath";
        // Saved::missingFile writes the key and then deletes the file, so the switcher finds a
        // path with no file behind it.
        if (c.otherSaved != Saved::nothing)
            h.p.defaults.setString(otherPathKey, saved.toLocalFile());
        if (c.otherSaved == Saved::missingFile)
            QFile::remove(saved.toLocalFile());
        if (c.mainShows != Shown::nothing)
            h.p.desktopPictures.show(1, c.mainShows == Shown::image ? onMain : notAnImage);
        // Display 2 shows an image in every row. No expected URL below ever equals onSecond.
        h.p.desktopPictures.show(2, onSecond); // not the main display: never used
        WallpaperSwitcher& s = h.make();
        h.p.desktopPictures.clearCalls();

        auto result = c.given == Given::desktop
                          ? await(s.applyAndArm(DesktopSource::image(chosen), std::nullopt))
                          : await(s.applyAndArm(std::nullopt, LoginSource::image(chosen)));
        ASSERT_TRUE(result);
        if (c.refusal) {
            ASSERT_FALSE(result->ok());
            EXPECT_TRUE(result->error().is(*c.refusal));
            EXPECT_EQ(result->error().localizedDescription(),
                      *c.refusal == WallpaperSwitcherError::missingLockImage
                          ? "Choose a lock-screen image first, then try again."
                          : "Choose a desktop wallpaper first, then try again.");
            // After a refusal no display has been touched and the given side has not been saved.
            EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
            EXPECT_EQ(h.stateChangedCount(), 0);
            EXPECT_FALSE(h.saved(c.given == Given::desktop ? "PlindoDesktopImagePath"
                                                           : "PlindoLoginImagePath"));
            continue;
        }
        ASSERT_TRUE(result->ok()) << result->error().localizedDescription().toStdString();
        // Works out the fallback. Example: Given::login with Saved::missingFile expects desktop =
        // onMain and login = chosen. With Saved::usable the saved picture is kept instead.
        const QUrl other = c.otherSaved == Saved::usable ? saved : onMain;
        const QUrl desktop = c.given == Given::desktop ? chosen : other;
        const QUrl login = c.given == Given::desktop ? other : chosen;
        EXPECT_EQ(*s.savedDesktopURL(), desktop);
        EXPECT_EQ(*s.savedLoginURL(), login);
        // Both kinds are saved as "image", including the side that came from the fallback.
        EXPECT_EQ(*h.saved("PlindoLoginSourceKind"), "image");
        EXPECT_EQ(*h.saved("PlindoDesktopSourceKind"), "image");
        // After any successful apply, both displays show the lock image.
        EXPECT_EQ(h.p.desktopPictures.shown(1), login);
        EXPECT_EQ(h.p.desktopPictures.shown(2), login);
        // A successful apply emits exactly one state change.
        EXPECT_EQ(h.stateChangedCount(), 1);
    }
}

// With no sources given, the saved pair is applied again and the done message is returned.
TEST(WallpaperSwitcherApply, SavedPairIsAppliedAgainWhenNothingIsGiven) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    h.save(desktop, "image", login, "image");
    WallpaperSwitcher& s = h.make();
    h.p.desktopPictures.clearCalls();
    auto result = await(s.applyAndArm(std::nullopt, std::nullopt));
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->value(), doneMessage);
    // The service sets every display with no options, then arming sets them tracked.
    const auto calls = h.p.desktopPictures.calls();
    // At least four calls: a plain pass over both displays, then the fitting sets from arming.
    // Only the first three are pinned.
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls[0].options, DesktopImageOptions::none());
    EXPECT_EQ(calls[1].options, DesktopImageOptions::none());
    EXPECT_EQ(calls[2].options, DesktopImageOptions::fitting());
    EXPECT_EQ(h.stateChangedCount(), 1);
}

// The clock is advanced 100 seconds before the apply, so the settle time checked below is measured
// from the apply and not from construction.
TEST(WallpaperSwitcherApply, ArmingSavesShowsAndSchedulesCatchUps) {
    SwitcherHarness h;
    WallpaperSwitcher& s = h.make();
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    h.p.scheduler.advanceSeconds(100);
    // The third argument is the flag the version table below calls legacyInstall.
    auto result =
        await(s.applyAndArm(DesktopSource::image(desktop), LoginSource::image(login), true));
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
    EXPECT_EQ(h.saved("PlindoDesktopSourceKind"), "image");
    EXPECT_EQ(h.saved("PlindoLoginImagePath"), login.toLocalFile());
    EXPECT_EQ(h.saved("PlindoLoginSourceKind"), "image");
    EXPECT_EQ(s.settlesAt(), h.p.scheduler.now().addSecs(15));
    EXPECT_EQ(*s.canvas().content(), DesktopSource::image(desktop));
    EXPECT_EQ(h.stateChangedCount(), 1);
    // expectedSystemURLs maps each display number to the picture the switcher expects the system
    // to show. Here it holds the lock image for both displays.
    EXPECT_EQ(s.expectedSystemURLs().at(1), login);
    EXPECT_EQ(s.expectedSystemURLs().at(2), login);
}

// For a lock video, the live lock screen is asked to set the picked clip. What gets saved is the
// copy it returns, not the picked path.
TEST(WallpaperSwitcherApply, LockVideoSavesTheRegisteredCopy) {
    SwitcherHarness h;
    WallpaperSwitcher& s = h.make();
    const QUrl desktop = h.image("desktop.png");
    const QUrl picked = h.movie("Picked Clip.mov");
    const QUrl copy = QUrl::fromLocalFile(h.path("Aerials/0A1B-COPY.mov"));
    // The fake's set call returns this URL, which stands in the place of the registered copy.
    h.live.setResult = copy;
    auto result = await(s.applyAndArm(DesktopSource::image(desktop), LoginSource::video(picked)));
    ASSERT_TRUE(result && result->ok());
    // The message is built from the returned copy's file name.
    EXPECT_EQ(result->value(), "Live lock screen set (0A1B-COPY.mov)");
    ASSERT_EQ(h.live.setCalls.size(), 1);
    EXPECT_EQ(h.live.setCalls[0].videoURL, picked);
    // The set request carries no name.
    EXPECT_FALSE(h.live.setCalls[0].name);
    EXPECT_EQ(h.saved("PlindoLoginImagePath"), copy.toLocalFile());
    EXPECT_EQ(h.saved("PlindoLoginSourceKind"), "video");
    EXPECT_EQ(*s.savedLoginSource(), LoginSource::video(copy));
    EXPECT_EQ(s.savedLoginVideoURL(), copy);
    // The system wallpaper belongs to the live lock screen: nothing is set on the displays.
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
    // A single state change, even though no display was set.
    EXPECT_EQ(h.stateChangedCount(), 1);
}

// Covers two cases: the live lock screen fails, or make(false) builds a switcher with no live lock
// screen. In both, the earlier saved pair survives and no state change is emitted.
TEST(WallpaperSwitcherApply, LockVideoFailuresArmNothing) {
    for (const bool withLive : {true, false}) {
        SCOPED_TRACE(withLive ? "live fails" : "no live lock screen");
        SwitcherHarness h;
        const QUrl desktop = h.image("desktop.png");
        const QUrl login = h.image("login.png");
        h.save(desktop, "image", login, "image");
        h.live.setResult = Error("LiveWallpaperError", 1, "Live lock screens need macOS 26.");
        // The bool given to make decides whether the switcher gets the fake live lock screen.
        WallpaperSwitcher& s = h.make(withLive);
        auto result = await(s.applyAndArm(DesktopSource::image(h.image("other.png")),
                                          LoginSource::video(h.movie("clip.mov"))));
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->ok());
        // Without a live lock screen the text is not pinned, only required to be non-empty. With
        // one, the live error's text is passed through as it is.
        EXPECT_FALSE(result->error().localizedDescription().isEmpty());
        if (withLive) {
            EXPECT_EQ(result->error().localizedDescription(), "Live lock screens need macOS 26.");
        }
        EXPECT_EQ(h.saved("PlindoLoginImagePath"), login.toLocalFile());
        EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
        EXPECT_EQ(*s.savedLoginSource(), LoginSource::image(login));
        EXPECT_EQ(h.stateChangedCount(), 0);
    }
}

// A third display is added and display 2 refuses. The loop stops at the refusal, so display 3 is
// never asked. Display 1 keeps the new picture, while the saved pair and the canvas stay on the
// previous choice.
TEST(WallpaperSwitcherApply, RefusingDisplayStopsTheLoopAndKeepsThePreviousPair) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    h.save(desktop, "image", login, "image");
    WallpaperSwitcher& s = h.make();
    const int windowsBefore = int(h.windows.windows.size());

    QList<Display> three = twoDisplays();
    // Display 3 sits to the right of the first two at scale 1.
    three.append(Display{3u, QRectF(3200, 0, 800, 600), 1.0});
    // Replacing the display list is a screen change, and the switcher adds a window for display 3
    // before the apply starts.
    h.p.screens.setDisplays(three);
    h.p.desktopPictures.refusing.insert(2);
    h.p.desktopPictures.clearCalls();
    const QUrl newLogin = h.image("new-login.png");
    auto result = await(s.applyAndArm(DesktopSource::image(h.image("new-desktop.png")),
                                      LoginSource::image(newLogin)));
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().localizedDescription(), "The display refused the picture.");
    const auto calls = h.p.desktopPictures.calls();
    // The calls are display 1, then display 2, which refused. No call reaches display 3.
    ASSERT_EQ(calls.size(), 2); // display 3 was never asked
    EXPECT_EQ(calls[0].display, 1u);
    EXPECT_EQ(calls[1].display, 2u);
    // A display that was set before the refusal is not put back.
    EXPECT_EQ(h.p.desktopPictures.shown(1), newLogin);
    EXPECT_EQ(h.saved("PlindoLoginImagePath"), login.toLocalFile());
    EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
    EXPECT_EQ(*s.canvas().content(), DesktopSource::image(desktop));
    EXPECT_EQ(h.stateChangedCount(), 0);
    // The screen change added a window for display 3; no window was replaced.
    EXPECT_EQ(int(h.windows.windows.size()), windowsBefore + 1);
}

// The desktop is handed over before the lock side is set. If the lock side then fails, the
// hand-over is taken back once. If the hand-over itself is refused, the lock side is never asked.
TEST(WallpaperSwitcherApply, TheDesktopIsHandedOverFirstAndTakenBackWhenTheLockSideFails) {
    enum class Lock { image, refusedImage, video, refusedVideo };
    const struct {
        const char* name;
        bool handOverRefused;
        Lock lock;
        bool applied;
        int takeBacks;
    } cases[] = {
        {"the desktop refused", true, Lock::image, false, 0},
        {"the desktop refused, lock video", true, Lock::video, false, 0},
        {"image lock screen", false, Lock::image, true, 0},
        {"video lock screen", false, Lock::video, true, 0},
        {"the display refuses the lock picture", false, Lock::refusedImage, false, 1},
        {"the live lock screen fails", false, Lock::refusedVideo, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitcherHarness h;
        const QUrl desktop = h.image("desktop.png");
        const QUrl login = h.image("login.png");
        h.save(desktop, "image", login, "image");
        WallpaperSwitcher& s = h.make();
        h.p.desktopPictures.clearCalls();
        // A hand-over answer of an error makes the hand-over fail, which ends the apply before the
        // lock side.
        if (c.handOverRefused)
            h.windows.handOverAnswer = Error::platform("Plasma's desktop refused Plindo's change.");
        // Display 1 refusing makes an image lock side fail after a successful hand-over.
        if (c.lock == Lock::refusedImage)
            h.p.desktopPictures.refusing.insert(1);
        if (c.lock == Lock::refusedVideo)
            h.live.setResult = Error::platform("The lock screen can't play clip.mov.");
        // Video rows use the live lock screen. Image rows set the displays.
        const bool video = c.lock == Lock::video || c.lock == Lock::refusedVideo;
        const QUrl movie = h.movie("movie.mov");
        const QUrl newDesktop = h.movie("new.mov");
        auto result = await(s.applyAndArm(DesktopSource::video(newDesktop),
                                          video ? LoginSource::video(movie)
                                                : LoginSource::image(h.image("new-login.png"))));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ok(), c.applied);
        // Every row makes exactly one hand-over, with the new desktop clip and true, including the
        // row where it is refused.
        ASSERT_EQ(h.windows.handOvers.size(), 1);
        EXPECT_EQ(h.windows.handOvers[0], qMakePair(newDesktop, true));
        // A take-back happens only when the hand-over succeeded and the lock side then failed.
        // That is 1 in the last two rows and 0 elsewhere.
        EXPECT_EQ(h.windows.takeBacks, c.takeBacks);
        if (c.handOverRefused) {
            EXPECT_EQ(result->error().localizedDescription(),
                      "Plasma's desktop refused Plindo's change.");
            // The lock side was never asked.
            EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
            EXPECT_TRUE(h.live.setCalls.isEmpty());
        }
        // A failed apply keeps the saved desktop and the canvas content, and emits no state
        // change.
        if (!c.applied) {
            EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
            EXPECT_EQ(*s.canvas().content(), DesktopSource::image(desktop));
            EXPECT_EQ(h.stateChangedCount(), 0);
        } else {
            EXPECT_EQ(*s.canvas().content(), DesktopSource::video(newDesktop));
        }
    }
}

// The legacy install step runs only when the flag is set and the major version is below 26. It
// shows up as one osascript call and the legacy message. Version 26 with the flag behaves like no
// flag.
TEST(WallpaperSwitcherApply, MessagesByVersionAndLegacyInstall) {
    struct Case {
        int major;
        bool legacyInstall;
        QString message;
        bool runsOsascript;
    };
    const Case cases[] = {
        {15, true, legacyMessage, true}, {15, false, doneMessage, false},
        {25, true, legacyMessage, true}, {26, true, doneMessage, false},
        {26, false, doneMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + (c.legacyInstall ? " legacy" : ""));
        SwitcherHarness h;
        h.p.systemInfo.version = {c.major, 0, 0};
        // The osascript stub returns a default ToolOutput, and every row expects that to count as
        // success.
        h.p.tools.on("/usr/bin/osascript", [](const QStringList&) { return ToolOutput{}; });
        WallpaperSwitcher& s = h.make();
        auto result = await(s.applyAndArm(DesktopSource::image(h.image("d.png")),
                                          LoginSource::image(h.image("l.png")), c.legacyInstall));
        ASSERT_TRUE(result && result->ok());
        EXPECT_EQ(result->value(), c.message);
        // The tool is called once or not at all.
        EXPECT_EQ(h.p.tools.calls().size(), c.runsOsascript ? 1 : 0);
    }
}

// The legacy step comes after the displays are set. When osascript exits with status 1 and an
// error text, the apply reports the cancel text, and nothing is saved or armed.
TEST(WallpaperSwitcherApply, LegacyInstallFailureArmsNothingAfterTheDisplaysWereSet) {
    SwitcherHarness h;
    h.p.systemInfo.version = {15, 2, 0};
    h.p.tools.on("/usr/bin/osascript", [](const QStringList&) {
        return ToolOutput{1, {}, "execution error: User canceled. (-128)\n"};
    });
    WallpaperSwitcher& s = h.make();
    const QUrl login = h.image("l.png");
    auto result =
        await(s.applyAndArm(DesktopSource::image(h.image("d.png")), LoginSource::image(login)));
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().localizedDescription(),
              "The administrator authorization was canceled, so the legacy login image was not "
              "changed.");
    // Display 1 keeps the new lock image: the display sets are not put back when the legacy step
    // fails.
    EXPECT_EQ(h.p.desktopPictures.shown(1), login);
    EXPECT_FALSE(s.savedLoginSource());
    EXPECT_FALSE(h.saved("PlindoLoginImagePath"));
    EXPECT_EQ(h.stateChangedCount(), 0);
}

// A display without a number still gets its fitting set. It gets no entry in expectedSystemURLs
// and no canvas window, so only display 7 is tracked.
TEST(WallpaperSwitcherApply, TrackedSetSkipsRecordingDisplaysWithoutNumber) {
    SwitcherHarness h;
    h.p.screens.displays = {Display{std::nullopt, QRectF(0, 0, 800, 600), 1.0},
                            Display{7u, QRectF(800, 0, 800, 600), 1.0}};
    WallpaperSwitcher& s = h.make();
    const QUrl login = h.image("l.png");
    // arm is called directly, without applyAndArm's checks, file judging or persistence.
    s.arm(DesktopSource::image(h.image("d.png")), LoginSource::image(login));
    int unnumbered = 0;
    for (const auto& call : h.p.desktopPictures.calls())
        unnumbered += (!call.display && call.options == DesktopImageOptions::fitting()) ? 1 : 0;
    EXPECT_EQ(unnumbered, 1);
    EXPECT_EQ(s.expectedSystemURLs().size(), 1u);
    EXPECT_EQ(s.expectedSystemURLs().at(7), login);
    EXPECT_EQ(h.windows.liveWindows().size(), 1); // no canvas window without a number
}

// Both applies wait on the live lock screen, because holdSets keeps each set pending until it is
// released. Whichever apply finishes last decides the saved pair, whatever order they started in.
TEST(WallpaperSwitcherApply, TwoOverlappingAppliesTheLastToFinishWins) {
    // Both applies wait on the live lock screen; the test lets them finish in either order.
    struct Case {
        const char* name;
        int finishesFirst; // 0: the apply started first, 1: the one started second
    };
    const Case cases[] = {{"started first finishes last", 1}, {"started last finishes last", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitcherHarness h;
        h.live.holdSets = true;
        WallpaperSwitcher& s = h.make();
        const QUrl desktops[] = {h.image("first.png"), h.image("second.png")};
        const QUrl videos[] = {h.movie("first.mov"), h.movie("second.mov")};
        // Both applies are started before either is awaited.
        auto first =
            s.applyAndArm(DesktopSource::image(desktops[0]), LoginSource::video(videos[0]));
        auto second =
            s.applyAndArm(DesktopSource::image(desktops[1]), LoginSource::video(videos[1]));
        // Each wrapper coroutine is invoked at once, so both applies are driven while the test
        // releases the held sets. `first` and `second` are moved into the wrappers.
        auto waitForFirst = [&]() -> QCoro::Task<Result<QString>> {
            Result<QString> r = co_await std::move(first);
            co_return r;
        }();
        auto waitForSecond = [&]() -> QCoro::Task<Result<QString>> {
            Result<QString> r = co_await std::move(second);
            co_return r;
        }();
        // Both movies are judged on the thread pool first, so their sets may arrive in either
        // order.
        ASSERT_TRUE(waitUntil([&] { return h.live.heldSets.size() == 2; }));
        EXPECT_EQ(h.stateChangedCount(), 0);

        // `last` is the apply released second. Example: with finishesFirst = 1, the second apply's
        // video is released first and saved first. Then the first apply's video is released, and
        // its desktop is what ends up saved.
        const int last = 1 - c.finishesFirst;
        h.live.releaseSetOf(videos[c.finishesFirst]);
        ASSERT_TRUE(waitUntil([&] { return h.stateChangedCount() == 1; }));
        // After the first release, the state already reflects that apply, with one state change.
        EXPECT_EQ(*s.savedDesktopURL(), desktops[c.finishesFirst]);
        h.live.releaseSetOf(videos[last]);
        ASSERT_TRUE(waitUntil([&] { return h.stateChangedCount() == 2; }));

        const auto a = await(std::move(waitForFirst));
        const auto b = await(std::move(waitForSecond));
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->ok() && b->ok());
        // The apply that finished last wins on both sides, in memory and in the defaults.
        EXPECT_EQ(*s.savedDesktopURL(), desktops[last]);
        EXPECT_EQ(*s.savedLoginURL(), videos[last]);
        EXPECT_EQ(*h.saved("PlindoDesktopImagePath"), desktops[last].toLocalFile());
        EXPECT_EQ(*h.saved("PlindoLoginImagePath"), videos[last].toLocalFile());
    }
}

// ---- launch re-apply

TEST(WallpaperSwitcherLaunch, ReappliesOnceAndResetsAfterTwoAndEightSeconds) {
    // Reapplying at launch runs once. It restores the pair and then re-arms twice more, at 2 and 8
    // seconds after the restore. A second call schedules nothing.
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    h.save(desktop, "image", login, "image");
    WallpaperSwitcher& s = h.make();
    // Keep the periodic sweep from setting anything: the displays show the lock image already.
    s.reapplyAtLaunchIfNeeded();
    // The flag is set as soon as the call returns, before the scheduled restore has run.
    EXPECT_TRUE(s.hasReappliedAtLaunch());
    h.p.desktopPictures.clearCalls();
    // runPending runs the restore that reapplyAtLaunchIfNeeded scheduled.
    h.p.scheduler.runPending();
    // The restore task sets the displays without options on the pool, then applies the state.
    ASSERT_TRUE(waitUntil([&] { return fittingSets(h.p.desktopPictures, login) == 2; }));
    int plain = 0;
    for (const auto& call : h.p.desktopPictures.calls())
        plain += call.options == DesktopImageOptions::none() ? 1 : 0;
    EXPECT_EQ(plain, 2);

    h.p.desktopPictures.clearCalls();
    // At 1.9 seconds no reset has run yet. The extra 0.1 reaches the 2-second reset, which makes
    // two fitting sets.
    h.p.scheduler.advanceSeconds(1.9);
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 0);
    h.p.scheduler.advanceSeconds(0.1);
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 2);
    // The total is then 7.9 seconds, which is before the 8-second reset. The next 0.1 reaches it,
    // and the count becomes 4.
    h.p.scheduler.advanceSeconds(5.9);
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 2);
    h.p.scheduler.advanceSeconds(0.1);
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 4);

    // A second call does nothing. Twenty more seconds add no fitting set, because the lock image
    // is already showing and no restore was scheduled.
    s.reapplyAtLaunchIfNeeded();
    h.p.scheduler.advanceSeconds(20);
    EXPECT_EQ(fittingSets(h.p.desktopPictures, login), 4);
}

// The later resets check the pause. Once paused, neither the 2-second nor the 8-second reset sets
// anything.
TEST(WallpaperSwitcherLaunch, DelayedResetsRespectPause) {
    SwitcherHarness h;
    const QUrl login = h.image("login.png");
    h.save(h.image("desktop.png"), "image", login, "image");
    WallpaperSwitcher& s = h.make();
    s.reapplyAtLaunchIfNeeded();
    h.p.scheduler.runPending();
    // Four fitting sets are construction's two plus the restore's two. At that point the 2-second
    // and 8-second resets are still pending.
    ASSERT_TRUE(waitUntil([&] { return fittingSets(h.p.desktopPictures, login) >= 4; }));
    s.setPaused(true);
    h.p.desktopPictures.clearCalls();
    h.p.scheduler.advanceSeconds(10);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
}

// The desktop file is deleted before construction, so the saved pair is invalid. The reapply is
// refused but still marked done, and nothing is set afterwards.
TEST(WallpaperSwitcherLaunch, RefusedReapplyStillCountsAsDone) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    h.save(desktop, "image", h.image("login.png"), "image");
    QFile::remove(desktop.toLocalFile());
    WallpaperSwitcher& s = h.make();
    h.p.desktopPictures.clearCalls();
    s.reapplyAtLaunchIfNeeded();
    EXPECT_TRUE(s.hasReappliedAtLaunch());
    h.p.scheduler.advanceSeconds(10);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
}

// A saved lock video is reactivated at launch. No new URL leaves it as it is. A replacement URL is
// armed and saved. A failure, or having no live lock screen, is logged and nothing else changes.
TEST(WallpaperSwitcherLaunch, LockVideoIsReactivated) {
    struct Case {
        const char* name;
        std::optional<Result<std::optional<QUrl>>> answer; // none: no live lock screen
        bool rearmed;
        // A null value means nothing is logged.
        const char* logged; // the line after "Plindo: could not restore live lock screen PATH: "
    };
    const QUrl replacement = QUrl::fromLocalFile("/Aerials/NEW.mov");
    const Case cases[] = {
        {"same", Result<std::optional<QUrl>>(std::optional<QUrl>()), false, nullptr},
        {"replaced", Result<std::optional<QUrl>>(std::optional<QUrl>(replacement)), true, nullptr},
        {"failed", Result<std::optional<QUrl>>(Error("LiveWallpaperError", 2, "gone")), false,
         "gone"},
        {"unavailable", std::nullopt, false, "Live lock screens are not available on this system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SwitcherHarness h;
        const QUrl desktop = h.image("desktop.png");
        const QUrl video = h.file("aerial.mov");
        h.save(desktop, "image", video, "video");
        if (c.answer)
            h.live.reactivateResult = *c.answer;
        // An empty answer builds the switcher without a live lock screen, which is the
        // "unavailable" row.
        WallpaperSwitcher& s = h.make(c.answer.has_value());
        s.reapplyAtLaunchIfNeeded();
        h.p.scheduler.runPending();
        if (c.answer) {
            ASSERT_EQ(h.live.reactivateCalls.size(), 1);
            // Reactivation is asked for the saved video path.
            EXPECT_EQ(h.live.reactivateCalls[0], video);
        }
        EXPECT_EQ(*s.savedLoginURL(), c.rearmed ? replacement : video);
        EXPECT_EQ(h.stateChangedCount(), c.rearmed ? 1 : 0);
        QStringList expectedLog;
        if (c.logged)
            expectedLog << "Plindo: could not restore live lock screen " + video.toLocalFile() +
                               ": " + QString::fromUtf8(c.logged);
        // Only lines beginning with "Plindo: " are compared, so any other output is ignored. When
        // nothing should be logged, the list is empty.
        EXPECT_EQ(log.captured().filter(QRegularExpression("^Plindo: ")), expectedLog);
        // The desktop image is still on the canvas whatever the reactivation does.
        EXPECT_TRUE(s.canvas().content());
        // A video lock screen is never set on the displays.
        h.p.scheduler.advanceSeconds(10);
        // Ten seconds take in both reset times, and still no display is set, because the system
        // picture belongs to the live lock screen.
        EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
    }
}

// ---- hand-back at quit

TEST(WallpaperSwitcherQuit, RestoreTable) {
    // Each row sets up a desktop kind, a poster, a lock kind and whether the session keeps the
    // desktop. expectSet says whether the hand-back puts the desktop, or its poster, on both
    // displays with fitting options.
    struct Case {
        const char* name;
        bool desktopVideo;
        bool posterExists;
        bool lockVideo;
        bool expectSet;                   // the desktop (or its poster) on every display
        bool sessionKeepsDesktop = false; // the lock picture is then the system's own
    };
    // The hand-back sets nothing for a video desktop without a poster, for a video lock screen, or
    // when the session keeps the desktop choice.
    const Case cases[] = {
        {"image desktop", false, false, false, true},
        {"video desktop with poster", true, true, false, true},
        {"video desktop without poster", true, false, false, false},
        {"video lock screen", false, false, true, false},
        {"session keeps the desktop: image", false, false, false, false, true},
        {"session keeps the desktop: video", true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitcherHarness h;
        const QUrl desktop = c.desktopVideo ? h.file("My Clip.mp4") : h.image("desktop.png");
        const QUrl login = c.lockVideo ? h.file("lock.mov") : h.image("login.png");
        h.save(desktop, c.desktopVideo ? "video" : "image", login, c.lockVideo ? "video" : "image");
        // Posters are looked for under the harness's Posters folder, as "<name without
        // extension>-poster.png".
        QDir().mkpath(h.path("Posters"));
        const QUrl poster = QUrl::fromLocalFile(h.path("Posters/My Clip-poster.png"));
        if (c.posterExists)
            h.image("Posters/My Clip-poster.png");
        h.windows.keepsChoice = c.sessionKeepsDesktop;
        WallpaperSwitcher& s = h.make();
        // For image rows the right side is cachedPoster itself, so only the video rows pin the
        // poster path.
        EXPECT_EQ(s.cachedPoster(desktop), c.desktopVideo ? poster : s.cachedPoster(desktop));
        ASSERT_FALSE(h.windows.liveWindows().isEmpty());
        h.p.desktopPictures.clearCalls();

        // The hand-back closes every canvas window and ends reconciling, whether or not anything
        // is set.
        s.restoreDesktopImage();
        EXPECT_TRUE(h.windows.liveWindows().isEmpty());
        EXPECT_FALSE(s.isReconciling());
        const QUrl expected = c.desktopVideo ? poster : desktop;
        // The expected picture is the poster for a video desktop and the desktop file otherwise.
        // Example: the video row with a poster expects two fitting sets of "My Clip-poster.png".
        EXPECT_EQ(fittingSets(h.p.desktopPictures, expected), c.expectSet ? 2 : 0);
        if (!c.expectSet) {
            EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
        }
        // Nothing runs after the hand-back, and the pair stays saved.
        h.p.scheduler.advanceSeconds(30);
        // After the hand-back the saved pair is left in place, and no later sweep reopens a
        // window.
        EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
        EXPECT_EQ(h.windows.liveWindows().size(), 0);
    }
}

// The poster name comes from the injected sanitizing function and the poster folder. Only the last
// extension is dropped: "Sea Side.v2.mov" becomes "Sea_Side.v2", which gives
// "Sea_Side.v2-poster.png".
TEST(WallpaperSwitcherQuit, PosterNameUsesTheCatalogsSanitizing) {
    SwitcherHarness h;
    PosterLocation posters{"/posters", [](const QString& name) {
                               return QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
                           }};
    // Built directly, with a null fourth argument and the custom poster location in place of the
    // harness's.
    WallpaperSwitcher s(h.p.platform, h.windows, h.images, nullptr, posters);
    EXPECT_EQ(s.cachedPoster(QUrl::fromLocalFile("/v/Sea Side.v2.mov")),
              QUrl::fromLocalFile("/posters/Sea_Side.v2-poster.png"));
}

// Values of the wrong type count as absent. A bool path gives no desktop side, an int kind reads
// as image, and a string pause reads as not paused. With no desktop side the pair is invalid, so
// no windows open.
TEST(WallpaperSwitcherLoading, WronglyTypedSavedValuesLeaveTheSideEmpty) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    h.p.defaults.setRaw("PlindoDesktopImagePath", true);
    h.p.defaults.setRaw("PlindoLoginImagePath", h.image("login.png").toLocalFile());
    h.p.defaults.setRaw("PlindoLoginSourceKind", 7);
    h.p.defaults.setRaw("PlindoPaused", "yes");
    WallpaperSwitcher& s = h.make();
    EXPECT_FALSE(s.savedDesktopSource());
    // A kind of the wrong type reads as absent, which means "image".
    ASSERT_TRUE(s.savedLoginSource());
    EXPECT_TRUE(s.savedLoginSource()->isImage());
    EXPECT_FALSE(s.isPaused());
    EXPECT_TRUE(h.windows.windows.isEmpty());
    Q_UNUSED(desktop);
}

// Both video pausing settings default to true when unsaved. Each setter writes its key and passes
// the new pair on to the canvas.
TEST(WallpaperSwitcherVideoPausing, SettingsDefaultOnAreLoadedAndSaved) {
    struct Case {
        std::optional<bool> whenCovered, onBattery; // saved before launch
        DesktopCanvas::VideoPausing loaded;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {true, true}},
        {false, std::nullopt, {false, true}},
        {std::nullopt, false, {true, false}},
        {false, false, {false, false}},
    };
    for (const Case& c : cases) {
        SwitcherHarness h;
        if (c.whenCovered)
            h.p.defaults.setBool("PlindoPauseVideoWhenCovered", *c.whenCovered);
        if (c.onBattery)
            h.p.defaults.setBool("PlindoPauseVideoOnBattery", *c.onBattery);
        WallpaperSwitcher& s = h.make();
        EXPECT_EQ(s.canvas().videoPausing(), c.loaded);
        EXPECT_EQ(s.pausesVideoWhenCovered(), c.loaded.whenCovered);
        EXPECT_EQ(s.pausesVideoOnBattery(), c.loaded.onBattery);

        // Each setting is flipped, so every row checks a real change from its loaded value.
        s.setPausesVideoWhenCovered(!c.loaded.whenCovered);
        s.setPausesVideoOnBattery(!c.loaded.onBattery);
        EXPECT_EQ(h.p.defaults.boolean("PlindoPauseVideoWhenCovered"), !c.loaded.whenCovered);
        EXPECT_EQ(h.p.defaults.boolean("PlindoPauseVideoOnBattery"), !c.loaded.onBattery);
        EXPECT_EQ(s.canvas().videoPausing(),
                  (DesktopCanvas::VideoPausing{!c.loaded.whenCovered, !c.loaded.onBattery}));
    }
}

// ---- what is saved, and what may be set

namespace {

// A JPEG cut in the middle of its coded data: its header is whole, its pixels are not.
QUrl cutJpeg(SwitcherHarness& h, const QString& name) {
    // Every pixel gets a different pattern, so the JPEG has a good amount of coded data after its
    // header.
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    // Keeping the first half of the bytes leaves the header whole and cuts the pixel data.
    return h.file(name, bytes.left(bytes.size() / 2));
}

} // namespace

// The pair's four keys reach the defaults in one write (one replace of the file), so a crash can
// leave only the old pair or the new one; an adoption writes the desktop's two keys together.
TEST(WallpaperSwitcherPersistence, ThePairIsSavedInOneWrite) {
    // One apply saves all four keys in one batch. A later persistDesktopSource adds a second batch
    // of just the desktop's two keys.
    SwitcherHarness h;
    WallpaperSwitcher& s = h.make();
    auto result = await(s.applyAndArm(DesktopSource::image(h.image("desktop.png")),
                                      LoginSource::image(h.image("login.png"))));
    ASSERT_TRUE(result && result->ok());
    const QStringList pair{"PlindoDesktopImagePath", "PlindoDesktopSourceKind",
                           "PlindoLoginImagePath", "PlindoLoginSourceKind"};
    // batches() lists the keys of each write in order, so this checks for exactly one write
    // holding all four keys.
    EXPECT_EQ(h.p.defaults.batches(), QList<QStringList>{pair});
    for (const QString& key : pair)
        EXPECT_EQ(h.p.defaults.writeCount(key), 1) << key.toStdString();
    s.persistDesktopSource();
    EXPECT_EQ(h.p.defaults.batches().size(), 2);
    EXPECT_EQ(h.p.defaults.batches().last(),
              (QStringList{"PlindoDesktopImagePath", "PlindoDesktopSourceKind"}));
}

// Every file is judged by its content before anything is set or saved, on either side: the
// failure names the file and says what is wrong, and the previous pair stays as it was.
TEST(WallpaperSwitcherApply, FilesThatAreNotWallpapersAreRefusedBeforeAnythingIsSet) {
    // The image store is passed to make, so files are judged by content during the apply.
    WallpaperImageStore store;
    enum class Side { desktop, lock };
    const struct {
        const char* name;
        QString file; // made below by name
        bool video;
        const char* says;
    } cases[] = {
        {"a text file named as a picture", "notes.txt.png", false, "isn't a picture"},
        {"a cut JPEG", "cut.jpg", false, "isn't a picture"},
        {"a folder", "folder.png", false, "is a folder"},
        {"a pipe", "pipe.png", false, "not a regular file"},
        {"a device", "/dev/zero", false, "not a regular file"},
        {"no file", "gone.png", false, "no file there"},
        {"a text file named as a movie", "notes.mov", true, "isn't a movie"},
        {"a movie cut short", "cut.mov", true, "isn't a movie"},
        {"a pipe named as a movie", "pipe.mov", true, "not a regular file"},
    };
    for (const auto& c : cases) {
        for (const Side side : {Side::desktop, Side::lock}) {
            SCOPED_TRACE(std::string(c.name) + (side == Side::desktop ? ", desktop" : ", lock"));
            SwitcherHarness h;
            const QUrl desktop = h.image("desktop.png");
            const QUrl login = h.image("login.png");
            h.save(desktop, "image", login, "image");
            // An absolute name such as /dev/zero is used as it stands. Other names are placed
            // under the harness folder.
            QString path = c.file.startsWith('/') ? c.file : h.path(c.file);
            // Each branch makes the bad file for its row. "gone.png" and /dev/zero get no branch:
            // the first never exists and the second is already a device.
            if (c.file == "notes.txt.png" || c.file == "notes.mov")
                h.file(c.file, "Shopping: milk, bread.\n");
            else if (c.file == "cut.jpg")
                cutJpeg(h, c.file);
            else if (c.file == "folder.png")
                QDir().mkpath(path);
            else if (c.file.startsWith("pipe"))
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else if (c.file == "cut.mov") {
                // The cut movie is the first two thirds of a cached test clip.
                const QByteArray whole = [&] {
                    QFile movie(TestMovie::cached("clip.mov", {}));
                    movie.open(QIODevice::ReadOnly);
                    return movie.readAll();
                }();
                h.file(c.file, whole.left(whole.size() * 2 / 3));
            }
            // true gives the switcher a live lock screen, so lock video rows reach the file check
            // instead of failing for want of one.
            WallpaperSwitcher& s = h.make(true, &store);
            h.p.desktopPictures.clearCalls();
            const QUrl url = QUrl::fromLocalFile(path);
            // given(true) is true only in the desktop pass and given(false) only in the lock pass.
            // The side not under test gets a fresh valid image.
            const auto given = [&](bool asDesktop) { return asDesktop == (side == Side::desktop); };
            const DesktopSource d =
                given(true) ? (c.video ? DesktopSource::video(url) : DesktopSource::image(url))
                            : DesktopSource::image(h.image("new-desk.png"));
            const LoginSource l =
                given(false) ? (c.video ? LoginSource::video(url) : LoginSource::image(url))
                             : LoginSource::image(h.image("new-login.png"));
            auto result = await(s.applyAndArm(d, l));
            ASSERT_TRUE(result);
            ASSERT_FALSE(result->ok());
            const QString text = result->error().localizedDescription();
            // The error must name the full path and say what is wrong. Example: the folder row
            // expects the path together with "is a folder".
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
            EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
            // Nothing was set, handed over or sent to the live lock screen, and both saved paths
            // are still the original pair.
            EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
            EXPECT_TRUE(h.live.setCalls.isEmpty());
            EXPECT_TRUE(h.windows.handOvers.isEmpty());
            EXPECT_EQ(h.saved("PlindoDesktopImagePath"), desktop.toLocalFile());
            EXPECT_EQ(h.saved("PlindoLoginImagePath"), login.toLocalFile());
            EXPECT_EQ(h.stateChangedCount(), 0);
        }
    }
}

// A path is kept absolute and canonical: no `..`, no link, whatever the caller typed.
TEST(WallpaperSwitcherApply, PathsAreSavedCanonical) {
    // The desktop is given through "sub/.." and the lock image through a symlink. Both are saved
    // as canonical paths, and the displays show the canonical lock URL.
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    const QUrl login = h.image("login.png");
    QDir().mkpath(h.path("sub"));
    // link.png is a symlink to the lock image, so canonicalising leads back to login.png.
    QFile::link(login.toLocalFile(), h.path("link.png"));
    WallpaperSwitcher& s = h.make();
    auto result =
        await(s.applyAndArm(DesktopSource::image(QUrl::fromLocalFile(h.path("sub/../desktop.png"))),
                            LoginSource::image(QUrl::fromLocalFile(h.path("link.png")))));
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(h.saved("PlindoDesktopImagePath"),
              QFileInfo(desktop.toLocalFile()).canonicalFilePath());
    EXPECT_EQ(h.saved("PlindoLoginImagePath"), QFileInfo(login.toLocalFile()).canonicalFilePath());
    // The display is set with the canonical URL, not the link path the caller gave.
    EXPECT_EQ(h.p.desktopPictures.shown(1),
              QUrl::fromLocalFile(QFileInfo(login.toLocalFile()).canonicalFilePath()));
}
