#include "platform/plasma/PlasmaDesktopPictures.h"

#include "FakePlasmaShell.h"
#include "platform/plasma/PlasmaCanvasWindowFactory.h"
#include "platform/plasma/PlasmaScript.h"
#include "support/Await.h"
#include "support/FakeKConfigTools.h"
#include "support/PrivateBus.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

class PlasmaDesktopPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        shell.withDesktops([](test::StandInDesktops& d) {
            d.desktops = {QJsonObject{}, QJsonObject{}};
        });
        app = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("app")));
        plasmaShell = std::make_unique<PlasmaShell>(*app);
        locker = std::make_unique<KScreenLockerConfig>(runner, config.path(), *app);
        desktops = std::make_unique<PlasmaDesktops>(*plasmaShell, config.path());
        pictures = std::make_unique<PlasmaDesktopPictures>(*locker, *desktops, *app);
    }
    void TearDown() override {
        pictures.reset();
        app.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    // Someone else changes the containments, and plasmashell saves them (a new file time).
    void changeDesktops(const QString& script) {
        ASSERT_TRUE(
            shell.withDesktops([&](test::StandInDesktops& d) { return d.run(script).ok(); }));
        saved(desktops->path());
    }
    void saved(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++fileTimes),
                         QFileDevice::FileModificationTime);
    }
    QString picture(const QString& name) {
        const QString path = config.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
        return path;
    }

    test::PrivateBus bus;
    test::FakePlasmaShell shell{bus};
    QTemporaryDir config;
    test::FakeToolRunner runner;
    test::FakeKConfigTools tools{runner};
    std::unique_ptr<QDBusConnection> app;
    std::unique_ptr<PlasmaShell> plasmaShell;
    std::unique_ptr<KScreenLockerConfig> locker;
    std::unique_ptr<PlasmaDesktops> desktops;
    std::unique_ptr<PlasmaDesktopPictures> pictures;
    int fileTimes = 0;
    const plindo::Display display{};
};

TEST_F(PlasmaDesktopPicturesTest, TellsEachSidesOutsideChangesApart) {
    const QUrl lock = QUrl::fromLocalFile(picture("lock.png"));
    const QUrl canvas = QUrl::fromLocalFile(picture("canvas.png"));
    const QUrl theirs = QUrl::fromLocalFile("/p/their desktop.png");
    const QUrl movie = QUrl::fromLocalFile("/m/their movie.mp4");
    const QUrl lockTheirs = QUrl::fromLocalFile("/p/their lock.png");
    const PlasmaWallpaper mine = PlasmaWallpaper::picture(canvas);

    // Plindo's own sets: every display reads the lock picture.
    ASSERT_TRUE(pictures->setDesktopImageUrl(lock, display, {}).ok());
    ASSERT_TRUE(pictures->setDesktopImageUrl(lock, display, {}).ok());
    ASSERT_TRUE(desktops->show(mine).ok());
    EXPECT_EQ(shell.look(0, "Image"), canvas.toString());
    EXPECT_EQ(shell.look(1, "Image"), canvas.toString());
    EXPECT_EQ(pictures->desktopImageUrl(display), lock);
    // Showing it again, with nothing changed, runs no script.
    const int scripts = shell.scriptCount();
    ASSERT_TRUE(desktops->show(mine).ok());
    EXPECT_EQ(shell.scriptCount(),
              scripts); // the containments were read at the set, and not saved since

    const auto setDesktop = [](const PlasmaWallpaper& w) { return PlasmaScript::setDesktops(w); };
    const struct {
        const char* name;
        std::optional<QString> desktopScript;               // run by someone else
        std::optional<QPair<QString, QString>> lockerEntry; // written by someone else
        std::optional<QUrl> reads;
        std::optional<QUrl> outsideLock;
    } cases[] = {
        // The desktop side: what a containment shows now reads as the outside picture.
        {"desktop picture", setDesktop(PlasmaWallpaper::picture(theirs)), {}, theirs, {}},
        {"desktop movie", setDesktop(PlasmaWallpaper::video(movie)), {}, movie, {}},
        {"desktop colour", setDesktop({"org.kde.color", {}, {}, {}}), {}, lock, {}},
        {"desktop back to Plindo's", setDesktop(mine), {}, lock, {}},
        // The lock side: not reported to the sweep; given to the lock side's adoption.
        {"locker picture",
         {},
         QPair<QString, QString>{"Greeter/Wallpaper/org.kde.image/General:Image",
                                 lockTheirs.toString()},
         lock,
         lockTheirs},
        {"both sides", setDesktop(PlasmaWallpaper::picture(theirs)), {}, theirs, lockTheirs},
        {"locker colour", setDesktop(mine),
         QPair<QString, QString>{"Greeter:WallpaperPlugin", "org.kde.color"}, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.desktopScript)
            changeDesktops(*c.desktopScript);
        if (c.lockerEntry) {
            tools.store.insert(c.lockerEntry->first, c.lockerEntry->second);
            saved(locker->path());
        }
        EXPECT_EQ(pictures->desktopImageUrl(display), c.reads) << c.name;
        EXPECT_EQ(pictures->outsideLockChoice(), c.outsideLock) << c.name;
    }
}

TEST_F(PlasmaDesktopPicturesTest, RefusesWhatWouldLeaveHalfAPair) {
    const QUrl lock = QUrl::fromLocalFile(picture("lock.png"));
    // A file that isn't there never reaches the locker.
    EXPECT_FALSE(
        pictures->setDesktopImageUrl(QUrl::fromLocalFile("/nowhere.png"), display, {}).ok());
    EXPECT_TRUE(tools.writes.isEmpty());
    // A plugin name with quotes is data, never script.
    const PlasmaWallpaper odd{"\"); throw new Error(\"no\"); (\"", {}, {}, {}};
    ASSERT_TRUE(desktops->show(odd).ok());
    EXPECT_EQ(shell.look(1, "plugin"), odd.plugin);
    // A script that fails inside plasmashell is the set's error.
    shell.failWith(QStringLiteral("ReferenceError: desktops is not defined\nBacktrace: ..."));
    const Result<void> failed = desktops->show(PlasmaWallpaper::picture(lock));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().localizedDescription(),
              "Plasma's desktop refused Plindo's change: ReferenceError: desktops is not defined");
    shell.failWith({});
    // Without plasmashell the lock side is refused too, with the reason.
    shell.quit();
    const Result<void> away = pictures->setDesktopImageUrl(lock, display, {});
    ASSERT_FALSE(away.ok());
    EXPECT_TRUE(away.error().localizedDescription().contains("plasmashell"));
    EXPECT_TRUE(tools.writes.isEmpty());
    EXPECT_FALSE(desktops->show(PlasmaWallpaper::picture(lock)).ok());
}

// A poster the app has at hand, and one it makes from the movie on the thread pool, which
// arrives when the test says.
QCoro::Task<QUrl> posterAtHand(QUrl poster) {
    co_return poster;
}
QCoro::Task<QUrl> posterMade(QFuture<QUrl> making, std::shared_ptr<bool> arrived) {
    const QUrl poster = co_await making;
    *arrived = true;
    co_return poster;
}

// The desktop containments get a movie's poster with the movie when it is at hand, and as soon as
// it is made when it is not (a movie applied while the window that makes posters was never
// shown); a poster made after something else went on, or after the canvas went, changes nothing.
TEST_F(PlasmaDesktopPicturesTest, AMoviesPosterGoesOnWithItOrOnceMade) {
    const QUrl movie = QUrl::fromLocalFile("/m/waves.mp4");
    const QUrl poster = QUrl::fromLocalFile("/p/waves-poster.png");
    bool atHand = true;
    std::optional<QPromise<QUrl>> making;
    auto arrived = std::make_shared<bool>(false);
    PlasmaCanvasWindowFactory::Hooks hooks;
    hooks.posterFor = [&](QUrl) {
        if (atHand)
            return posterAtHand(poster);
        making.emplace();
        making->start();
        *arrived = false;
        return posterMade(making->future(), arrived);
    };
    auto factory = std::make_unique<PlasmaCanvasWindowFactory>(*desktops, *locker,
                                                               config.filePath("Plasma"), hooks);
    const auto shows = [&](const QUrl& shownMovie, const QUrl& shownPoster) {
        for (int n : {0, 1})
            if (shell.look(n, "plugin") != PlasmaWallpaper::videoPlugin ||
                shell.look(n, "Movie") != shownMovie.toString() ||
                shell.look(n, "Poster") != shownPoster.toString())
                return false;
        return true;
    };
    const auto arrives = [&](const QUrl& made) {
        making->addResult(made);
        making->finish();
        ASSERT_TRUE(test::waitUntil([&] { return *arrived; }));
        QCoreApplication::processEvents();
    };

    factory->createVideoPlayer(movie)->play();
    EXPECT_TRUE(shows(movie, poster)) << "at hand: with the movie";

    atHand = false;
    factory->createVideoPlayer(movie)->play();
    EXPECT_TRUE(shows(movie, {})) << "being made: the movie does not wait";
    arrives(poster);
    EXPECT_TRUE(shows(movie, poster)) << "made: it follows";

    // None could be made: the movie stays, without a poster.
    const QUrl other = QUrl::fromLocalFile("/m/other.mp4");
    factory->createVideoPlayer(other)->play();
    arrives({});
    EXPECT_TRUE(shows(other, {}));

    // A picture went on while the poster was being made: it stays.
    factory->createVideoPlayer(movie)->play();
    factory->createImageWindow(display, QImage());
    arrives(poster);
    EXPECT_EQ(shell.look(0, "plugin"), PlasmaWallpaper::imagePlugin);
    EXPECT_EQ(shell.look(1, "plugin"), PlasmaWallpaper::imagePlugin);

    // The canvas went (Plindo quits) while the poster was being made.
    factory->createVideoPlayer(movie)->play();
    factory.reset();
    arrives(poster);
    EXPECT_TRUE(shows(movie, {}));
}

// A screen added later: plasmashell makes its containment with Plasma's default (the image plugin
// with no picture), and the canvas's next showing of its windows gives it the desktop choice, a
// picture or a movie. A containment showing someone's own picture or a colour is left as it is,
// and so is Plasma's default before Plindo's first set.
TEST_F(PlasmaDesktopPicturesTest, AContainmentMadeLaterGetsTheDesktopChoice) {
    EXPECT_TRUE(desktops->showOnNewDesktops().ok());
    EXPECT_EQ(shell.scriptCount(), 0);

    PlasmaCanvasWindowFactory factory(*desktops, *locker, config.filePath("Plasma"), {});
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::unique_ptr<CanvasWindow> window = factory.createImageWindow(display, red);
    const QString picture = shell.look(0, "Image");
    ASSERT_FALSE(picture.isEmpty());
    const auto screenAdded = [&] {
        shell.withDesktops([](test::StandInDesktops& d) { d.desktops.append(QJsonObject{}); });
        saved(desktops->path());
    };
    screenAdded();
    window->orderFront();
    EXPECT_EQ(shell.look(2, "plugin"), PlasmaWallpaper::imagePlugin);
    EXPECT_EQ(shell.look(2, "Image"), picture);

    const QString theirs = QUrl::fromLocalFile("/p/their desktop.png").toString();
    for (const QString& script :
         {QStringLiteral("var d = desktops()[1]; d.currentConfigGroup = ['Wallpaper', "
                         "'org.kde.image', 'General']; d.writeConfig('Image', '%1');")
              .arg(theirs),
          QStringLiteral("desktops()[2].wallpaperPlugin = 'org.kde.color';")}) {
        changeDesktops(script);
        window->orderFront();
    }
    EXPECT_EQ(shell.look(1, "Image"), theirs);
    EXPECT_EQ(shell.look(2, "plugin"), "org.kde.color");

    const QUrl movie = QUrl::fromLocalFile("/m/waves.mp4");
    const std::unique_ptr<CanvasVideoPlayer> player = factory.createVideoPlayer(movie);
    player->play();
    const std::unique_ptr<CanvasWindow> videoWindow = factory.createVideoWindow(display, *player);
    screenAdded();
    videoWindow->orderFront();
    EXPECT_EQ(shell.look(3, "plugin"), PlasmaWallpaper::videoPlugin);
    EXPECT_EQ(shell.look(3, "Movie"), movie.toString());
    // Once every containment shows it, showing the windows again runs no script.
    const int scripts = shell.scriptCount();
    videoWindow->orderFront();
    window->orderFront();
    EXPECT_EQ(shell.scriptCount(), scripts);
}

} // namespace
