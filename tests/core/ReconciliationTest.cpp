// Keeping the pair: the sweep, its timers, the repair of empty and default system wallpapers and
// the adoption of a picture set elsewhere.
#include "SwitcherHarness.h"
#include "core/WallpaperImageStore.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// A switcher that loaded an image pair at t0 and swept once; the displays show the lock image.
// With `realDecodes`, pictures are decoded by a real image store instead of the fake loader.
struct Armed : SwitcherHarness {
    QUrl desktop, login;
    QDateTime t0;
    std::unique_ptr<WallpaperImageStore> store;
    explicit Armed(bool realDecodes = false) {
        if (realDecodes)
            store = std::make_unique<WallpaperImageStore>();
        desktop = image("desktop.png", Qt::blue);
        login = image("login.png", Qt::green);
        save(desktop, "image", login, "image");
        t0 = p.scheduler.now();
        make(true, store.get());
        p.scheduler.runPending();
    }
    ~Armed() { switcher.reset(); } // before the store it decodes with
    // Moves the clock to `seconds` after loading, running whatever falls due.
    void at(double seconds) {
        const qint64 target = t0.toMSecsSinceEpoch() + qint64(seconds * 1000 + 0.5);
        p.scheduler.advance(Scheduler::Duration(target - p.scheduler.now().toMSecsSinceEpoch()));
    }
    double elapsed() const { return t0.msecsTo(p.scheduler.now()) / 1000.0; }
    // Every sweep orders the first live canvas window front once.
    int sweeps() const { return windows.liveWindows()[0]->orderFrontCount; }
};

} // namespace

TEST(Reconciliation, AdoptionStateTable) {
    // Each row starts either Idle or Pending(P) (P first seen at 16.5 s, after the settle period),
    // then shows `seen` on display 1 at `when` and runs one sweep.
    enum class Start { idle, pendingP };
    enum class Seen { lock, outsideP, outsideF, none };
    struct Row {
        const char* name;
        Start start;
        Seen seen;
        double when;                 // seconds after loading
        std::optional<Seen> pending; // expected pending URL after the sweep
        bool adopted;
    };
    const Row rows[] = {
        {"idle, no outside picture", Start::idle, Seen::lock, 17.0, std::nullopt, false},
        {"idle, outside before settle", Start::idle, Seen::outsideF, 1.0, std::nullopt, false},
        {"idle, outside after settle", Start::idle, Seen::outsideF, 17.0, Seen::outsideF, false},
        {"pending, lock image again", Start::pendingP, Seen::lock, 17.0, std::nullopt, false},
        {"pending, display reports nothing", Start::pendingP, Seen::none, 17.0, std::nullopt,
         false},
        {"pending, another outside picture", Start::pendingP, Seen::outsideF, 17.0, Seen::outsideF,
         false},
        {"pending, same under 2 s", Start::pendingP, Seen::outsideP, 18.4, Seen::outsideP, false},
        {"pending, same at 2 s", Start::pendingP, Seen::outsideP, 18.5, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Armed h;
        const QUrl outsideP = h.image("outside-p.png", Qt::red);
        const QUrl outsideF = h.image("outside-f.png", Qt::yellow);
        auto urlOf = [&](Seen seen) -> std::optional<QUrl> {
            switch (seen) {
            case Seen::lock:
                return h.login;
            case Seen::outsideP:
                return outsideP;
            case Seen::outsideF:
                return outsideF;
            case Seen::none:
                return std::nullopt;
            }
            return std::nullopt;
        };
        if (row.start == Start::pendingP) {
            h.at(16.5);
            h.p.desktopPictures.show(1, outsideP);
            h.switcher->reconcile();
            ASSERT_EQ(h.switcher->pendingAdoptionURL(), outsideP);
            ASSERT_EQ(h.switcher->pendingAdoptionSince(), h.p.scheduler.now());
        }
        h.at(row.when);
        h.p.desktopPictures.show(1, urlOf(row.seen));
        h.switcher->reconcile();

        const std::optional<QUrl> expected = row.pending ? urlOf(*row.pending) : std::nullopt;
        EXPECT_EQ(h.switcher->pendingAdoptionURL(), expected);
        EXPECT_EQ(h.switcher->pendingAdoptionSince().has_value(), expected.has_value());
        if (row.pending && row.start == Start::pendingP && *row.pending == Seen::outsideP) {
            EXPECT_EQ(h.switcher->pendingAdoptionSince(), h.t0.addMSecs(16500)); // not renewed
        }
        if (row.pending && *row.pending == Seen::outsideF) {
            EXPECT_EQ(h.switcher->pendingAdoptionSince(), h.p.scheduler.now());
        }
        EXPECT_EQ(h.switcher->savedDesktopURL(), row.adopted ? outsideP : h.desktop);
        EXPECT_EQ(h.stateChangedCount(), row.adopted ? 1 : 0);
    }
}

TEST(Reconciliation, ArmingAndStoppingClearThePendingAdoption) {
    for (const bool byArming : {true, false}) {
        SCOPED_TRACE(byArming ? "arm" : "stop");
        Armed h;
        h.at(16.5);
        h.p.desktopPictures.show(1, h.image("outside.png", Qt::red));
        h.switcher->reconcile();
        ASSERT_TRUE(h.switcher->pendingAdoptionURL());
        if (byArming)
            h.switcher->arm(DesktopSource::image(h.desktop), LoginSource::image(h.login));
        else
            h.switcher->setPaused(true);
        EXPECT_FALSE(h.switcher->pendingAdoptionURL());
        EXPECT_FALSE(h.switcher->pendingAdoptionSince());
    }
}

TEST(Reconciliation, OutsidePictureAfterThirtySecondsIsAdoptedWithinTwoTimerPeriods) {
    Armed h;
    h.at(30.0);
    const QUrl outside = h.image("chosen elsewhere.png", Qt::red);
    h.p.desktopPictures.show(1, outside);
    h.at(38.0);
    EXPECT_EQ(h.switcher->savedDesktopURL(), outside);
    EXPECT_EQ(h.saved("PlindoDesktopImagePath"), outside.toLocalFile());
    EXPECT_EQ(h.saved("PlindoDesktopSourceKind"), "image");
    EXPECT_EQ(h.saved("PlindoLoginImagePath"), h.login.toLocalFile());
    EXPECT_EQ(h.p.desktopPictures.shown(1), h.login);
    EXPECT_EQ(h.p.desktopPictures.shown(2), h.login);
    EXPECT_EQ(*h.switcher->canvas().content(), DesktopSource::image(outside));
    EXPECT_EQ(h.windows.visibleWindows()[0]->image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(h.stateChangedCount(), 1);
    // Adoption changes neither the lock-screen choice nor the settle deadline.
    EXPECT_EQ(*h.switcher->savedLoginSource(), LoginSource::image(h.login));
    EXPECT_EQ(h.switcher->settlesAt(), h.t0.addSecs(15));
    h.at(60.0);
    EXPECT_EQ(h.stateChangedCount(), 1);
}

TEST(Reconciliation, ChangeDuringTheSettlePeriodWaitsForIt) {
    Armed h;
    h.at(10.0);
    const QUrl outside = h.image("early.png", Qt::red);
    h.p.desktopPictures.show(1, outside);
    h.at(15.9);
    EXPECT_FALSE(h.switcher->pendingAdoptionURL());
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    // The system wallpaper is not fought during the settle period either.
    EXPECT_EQ(h.p.desktopPictures.shown(1), outside);
    h.at(16.0); // first timer sweep after settling: first sighting
    EXPECT_EQ(h.switcher->pendingAdoptionURL(), outside);
    h.at(20.0); // 4 s later: adopted
    EXPECT_EQ(h.switcher->savedDesktopURL(), outside);
}

TEST(Reconciliation, WakeAddsThreeSweepsAndCanCompleteAnAdoption) {
    Armed h;
    h.at(30.1); // timer sweeps at 28 and 32
    const QUrl outside = h.image("after wake.png", Qt::red);
    h.p.desktopPictures.show(1, outside);
    const int before = h.sweeps();
    emit h.p.workspace.didWake();
    h.at(30.5);
    EXPECT_EQ(h.sweeps(), before);
    h.at(30.6);
    EXPECT_EQ(h.sweeps(), before + 1);
    EXPECT_EQ(h.switcher->pendingAdoptionURL(), outside);
    h.at(32.1); // timer at 32 and catch-up at 2.0 s: under 2 s since the first sighting
    EXPECT_EQ(h.sweeps(), before + 3);
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    h.at(35.1); // catch-up at 5.0 s adopts
    EXPECT_EQ(h.switcher->savedDesktopURL(), outside);
    EXPECT_EQ(h.p.desktopPictures.shown(1), h.login);
}

TEST(Reconciliation, WakeAndScreensWakeGiveSixExtraSweeps) {
    Armed h;
    h.at(16.1);
    const int before = h.sweeps();
    emit h.p.workspace.didWake();
    emit h.p.workspace.screensDidWake();
    h.at(19.9); // both sets' 0.5 s and 2 s sweeps; no timer between 16 and 20
    EXPECT_EQ(h.sweeps(), before + 4);
    h.at(21.2); // timer at 20, both 5 s sweeps
    EXPECT_EQ(h.sweeps(), before + 7);
    // After a stop, wake does nothing.
    h.switcher->setPaused(true);
    h.switcher->setPaused(false);
    h.p.scheduler.runPending();
    h.switcher->setPaused(true);
    emit h.p.workspace.didWake();
    EXPECT_EQ(h.p.scheduler.pendingCount(), 0u);
}

TEST(Reconciliation, TimerAndObserversExistOnceWhileOn) {
    Armed h;
    h.switcher->applyState();
    h.switcher->applyState();
    const int before = h.sweeps();
    h.p.scheduler.runPending(); // no immediate sweep: the timer was running
    EXPECT_EQ(h.sweeps(), before);
    h.at(4.0);
    EXPECT_EQ(h.sweeps(), before + 1);
    emit h.p.workspace.didWake();
    h.at(9.5); // timer at 8, catch-ups at 4.5, 6 and 9
    EXPECT_EQ(h.sweeps(), before + 5);
}

TEST(Reconciliation, EmptyAndDefaultDisplaysAreRepairedAtOnce) {
    Armed h;
    h.at(1.0); // inside the settle period
    // Display 1 reports nothing; display 2 the default picture through a roundabout path.
    h.p.desktopPictures.show(1, std::nullopt);
    h.p.desktopPictures.show(
        2, QUrl::fromLocalFile(h.p.paths.system("/System/Library/CoreServices/../CoreServices/"
                                                "DefaultDesktop.heic")));
    h.p.desktopPictures.clearCalls();
    h.switcher->reconcile();
    const auto calls = h.p.desktopPictures.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].display, 1u);
    EXPECT_EQ(calls[1].display, 2u);
    EXPECT_EQ(calls[0].url, h.login);
    EXPECT_EQ(calls[0].options, DesktopImageOptions::fitting());
    EXPECT_EQ(h.p.desktopPictures.shown(2), h.login);
    EXPECT_FALSE(h.switcher->pendingAdoptionURL());
}

TEST(Reconciliation, NewDisplayWithoutExpectationIsLeftAlone) {
    Armed h;
    QList<Display> three = twoDisplays();
    three.append(Display{3u, QRectF(3200, 0, 800, 600), 1.0});
    h.p.screens.setDisplays(three);
    h.p.desktopPictures.clearCalls();
    h.switcher->reconcile();
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
    EXPECT_EQ(h.switcher->canvas().displaysWithWindows(), (QList<quint32>{1u, 2u, 3u}));
}

TEST(Reconciliation, OnlyTheFirstOutsidePictureIsConsidered) {
    Armed h;
    h.at(20.5);
    const QUrl first = h.image("first.png", Qt::red);
    const QUrl second = h.image("second.png", Qt::yellow);
    h.p.desktopPictures.show(1, first);
    h.p.desktopPictures.show(2, second);
    h.at(24.0);
    EXPECT_EQ(h.switcher->pendingAdoptionURL(), first);
    h.at(28.0);
    EXPECT_EQ(h.switcher->savedDesktopURL(), first);
    EXPECT_EQ(h.p.desktopPictures.shown(1), h.login);
    EXPECT_EQ(h.p.desktopPictures.shown(2), h.login);
    EXPECT_EQ(h.switcher->expectedSystemURLs().at(2), h.login);
}

TEST(Reconciliation, OutsidePictureReplacedBeforeConfirmationIsNotAdopted) {
    Armed h;
    h.at(20.5);
    const QUrl outside = h.image("passing.png", Qt::red);
    h.p.desktopPictures.show(1, outside);
    h.at(24.0);
    ASSERT_EQ(h.switcher->pendingAdoptionURL(), outside);
    h.p.desktopPictures.show(1, h.login);
    h.at(28.0);
    EXPECT_FALSE(h.switcher->pendingAdoptionURL());
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    EXPECT_EQ(h.stateChangedCount(), 0);
}

TEST(Reconciliation, FailedAdoptionIsRetriedEverySecondSweep) {
    Armed h;
    h.at(20.5);
    const QUrl broken = h.file("not really.png", "this is not an image");
    h.p.desktopPictures.show(1, broken);
    h.at(24.0); // first sighting
    EXPECT_EQ(h.switcher->pendingAdoptionURL(), broken);
    h.at(28.0); // adoption fails quietly; the pending state is gone
    EXPECT_FALSE(h.switcher->pendingAdoptionURL());
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    EXPECT_EQ(h.p.desktopPictures.shown(1), broken);
    h.at(32.0); // seen again
    EXPECT_EQ(h.switcher->pendingAdoptionURL(), broken);
    // The file becomes a real image before the retry.
    h.image("not really.png", Qt::red);
    h.at(36.0);
    EXPECT_EQ(h.switcher->savedDesktopURL(), broken);
    EXPECT_EQ(h.stateChangedCount(), 1);
}

// A refused outside picture is said once in the log, however often it is tried again.
TEST(Reconciliation, ARefusedOutsidePictureIsLoggedOnce) {
    Armed h(true);
    LogCapture log;
    h.at(20.5);
    const QUrl broken = h.file("not really.png", "this is not an image");
    h.p.desktopPictures.show(1, broken);
    h.at(40.0); // refused at 28 s and again at 36 s, each judged off the main thread
    ASSERT_TRUE(waitUntil([&] { return !log.captured().filter(broken.toLocalFile()).isEmpty(); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    const QStringList refused = log.captured().filter(broken.toLocalFile());
    ASSERT_EQ(refused.size(), 1) << log.captured().join('\n').toStdString();
    EXPECT_TRUE(refused.first().startsWith("Plindo: ")) << refused.first().toStdString();
}

TEST(Reconciliation, OutsideVideoNeedsItsFile) {
    Armed h;
    h.at(20.5);
    const QUrl video = QUrl::fromLocalFile(h.path("missing.mov"));
    h.p.desktopPictures.show(1, video);
    h.at(28.0);
    EXPECT_EQ(h.switcher->savedDesktopURL(), h.desktop);
    h.movie("missing.mov");
    h.at(36.0);
    // The movie is judged on the thread pool.
    ASSERT_TRUE(waitUntil([&] { return h.switcher->savedDesktopURL() == video; }));
    EXPECT_EQ(h.saved("PlindoDesktopSourceKind"), "video");
    EXPECT_TRUE(h.switcher->canvas().content()->isVideo());
}

TEST(Reconciliation, VideoLockScreenOnlyKeepsTheCanvas) {
    SwitcherHarness h;
    const QUrl desktop = h.image("desktop.png");
    h.save(desktop, "image", h.file("lock.mov"), "video");
    WallpaperSwitcher& s = h.make();
    h.p.desktopPictures.show(1, h.image("outside.png", Qt::red));
    h.p.desktopPictures.show(2, std::nullopt);
    h.p.scheduler.advanceSeconds(60);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
    EXPECT_EQ(s.savedDesktopURL(), desktop);
    EXPECT_GT(h.windows.windows[0]->orderFrontCount, 10);
}

TEST(Reconciliation, InvalidPairSweepsDoNothing) {
    Armed h;
    QFile::remove(h.desktop.toLocalFile());
    const int before = h.sweeps();
    h.p.desktopPictures.show(1, std::nullopt);
    h.p.desktopPictures.clearCalls();
    h.at(40.0);
    EXPECT_EQ(h.sweeps(), before);
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
}

TEST(Reconciliation, NothingRunsAfterTheSwitcherIsGone) {
    Armed h;
    h.switcher->scheduleCatchUpSweeps();
    h.switcher.reset();
    EXPECT_EQ(h.p.scheduler.pendingCount(), 0u);
    h.p.scheduler.advanceSeconds(30);
}

// Only what the canvas can show is adopted: never a pipe, a device or a cut file with a picture's
// or a movie's name. Each is seen, confirmed and turned down; then a good file shown the same way
// is adopted, and that is the only change.
TEST(Reconciliation, OnlyRegularFilesThatDecodeAreAdopted) {
    const struct {
        const char* name;
        const char* file;
        const char* good;
    } cases[] = {
        {"a pipe named as a movie", "pipe.mov", "good.mov"},
        {"a device named as a movie", "zero.mov", "good.mov"},
        {"a movie cut short", "cut.mov", "good.mov"},
        {"a cut JPEG", "cut.jpg", "good.jpg"},
        {"a text file named as a picture", "notes.png", "good.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Armed h(true);
        const QString bad = h.path(c.file);
        const QString name = c.file;
        if (name.startsWith("pipe"))
            ASSERT_EQ(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        else if (name.startsWith("zero"))
            ASSERT_TRUE(QFile::link("/dev/zero", bad));
        else if (name == "cut.mov") {
            QFile whole(TestMovie::cached("clip.mov", {}));
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            h.file(c.file, bytes.left(bytes.size() * 2 / 3));
        } else if (name == "cut.jpg") {
            QImage picture(640, 480, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
            picture.save(h.path("good.jpg"), "JPEG", 90);
            QFile good(h.path("good.jpg"));
            ASSERT_TRUE(good.open(QIODevice::ReadOnly));
            const QByteArray bytes = good.readAll();
            h.file(c.file, bytes.left(bytes.size() / 2));
        } else {
            h.file(c.file, "Shopping: milk, bread.\n");
        }
        const QString goodName = c.good;
        if (goodName.endsWith(".mov"))
            h.movie(goodName);
        else if (goodName.endsWith(".png"))
            h.image(goodName, Qt::red);

        h.at(20.5);
        h.p.desktopPictures.show(1, QUrl::fromLocalFile(bad));
        h.at(24.0); // first sighting
        h.at(28.0); // confirmed: judged, turned down
        const QUrl good = QUrl::fromLocalFile(h.path(goodName));
        h.p.desktopPictures.show(1, good);
        h.at(32.0);
        h.at(36.0);
        // Checks finish in the order they started, so once the good file is adopted the bad
        // one's verdict is in too.
        ASSERT_TRUE(waitUntil([&] { return h.switcher->savedDesktopURL() == good; }, 30000));
        EXPECT_EQ(h.stateChangedCount(), 1);
        EXPECT_EQ(h.saved("PlindoDesktopImagePath"), good.toLocalFile());
    }
}
