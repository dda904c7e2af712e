/*
 * Tests the Plasma canvas window factory's hand-over and take-back against a fake plasmashell on a
 * private D-Bus, with picture decoding and movie checking replaced by hooks that the fixture
 * controls. SetUp builds the chain from the connection to PlasmaShell, then KScreenLockerConfig
 * and PlasmaDesktops, then the factory; TearDown destroys them in reverse before dropping the
 * named connection. The first test runs a table of failures and checks that none leaves a trace on
 * the containments or the locker, or anything for takeBack to undo. The second follows a picture
 * hand-over, a replacement undone by takeBack, a movie, and a movie that is already playing.
 */
#include "platform/plasma/PlasmaCanvasWindowFactory.h"

#include "FakePlasmaShell.h"
#include "platform/plasma/PlasmaScript.h"
#include "support/FakeKConfigTools.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

// The fake shell's stored key for the image plugin's picture, a group path and an entry joined by
// a colon; plasmaShows uses it to seed the second containment with an old picture.
const QString imageEntry = QStringLiteral("Wallpaper/org.kde.image/General:Image");

class PlasmaCanvasWindowFactoryTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        // The connection is named so that TearDown can disconnect it by the same name once
        // everything using it is gone.
        app = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("app")));
        plasmaShell = std::make_unique<PlasmaShell>(*app);
        locker = std::make_unique<KScreenLockerConfig>(runner, config.path(), *app);
        desktops = std::make_unique<PlasmaDesktops>(*plasmaShell, config.path());
        PlasmaCanvasWindowFactory::Hooks hooks;
        // The hook reads movieAnswer through this at each call, so a case changes what the factory
        // sees by assigning the field after construction.
        hooks.checkMovie = [this](const QUrl&) { return movieAnswer; };
        // Only URLs registered through picture() decode; any other URL gives a platform error,
        // which is how the unreadable picture case fails.
        hooks.decodePicture = [this](const QUrl& url) -> Result<QImage> {
            if (!pictures.contains(url))
                return Error::platform(QStringLiteral("not a picture"));
            return pictures.value(url);
        };
        factory = std::make_unique<PlasmaCanvasWindowFactory>(*desktops, *locker, folder.path(),
                                                              std::move(hooks));
    }
    void TearDown() override {
        // Reset in reverse order of construction: the factory holds references to desktops and
        // locker, which hold the shell wrapper and the connection.
        factory.reset();
        desktops.reset();
        locker.reset();
        plasmaShell.reset();
        app.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    // Two screens: one showing a colour, one Plasma's image plugin with a picture.
    void plasmaShows(bool secondRefusesWrites = false) {
        // Replaces the whole list, so each call also undoes whatever an earlier case or hand-over
        // left on both containments.
        shell.withDesktops([&](test::StandInDesktops& d) {
            d.desktops = {QJsonObject{{"plugin", "org.kde.color"}},
                          QJsonObject{{"plugin", "org.kde.image"},
                                      {"stored", QJsonObject{{imageEntry, "file:///old.png"}}},
                                      {"refusesWrites", secondRefusesWrites}}};
        });
    }
    // Each containment's plugin and picture.
    QStringList shown() {
        // The order is plugin then Image for containment 0, then the same for 1; a colour
        // containment reads an empty Image.
        return {shell.look(0, "plugin"), shell.look(0, "Image"), shell.look(1, "plugin"),
                shell.look(1, "Image")};
    }
    QUrl picture(const QString& name, QColor colour) {
        // A small 4 by 2 image, registered under /pictures/name so that decodePicture returns it
        // for the URL handed back.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(colour);
        const QUrl url = QUrl::fromLocalFile("/pictures/" + name);
        pictures.insert(url, image);
        return url;
    }
    QStringList savedPictures() const {
        // Counts only desktop-*.png files in the folder given to the factory at construction,
        // which is where hand-overs save pictures.
        return QDir(folder.path()).entryList({"desktop-*.png"}, QDir::Files);
    }

    test::PrivateBus bus;
    test::FakePlasmaShell shell{bus};
    QTemporaryDir config;
    QTemporaryDir folder;
    test::FakeToolRunner runner;
    test::FakeKConfigTools tools{runner};
    QMap<QUrl, QImage> pictures;
    Result<void> movieAnswer = Result<void>::success();
    std::unique_ptr<QDBusConnection> app;
    std::unique_ptr<PlasmaShell> plasmaShell;
    std::unique_ptr<KScreenLockerConfig> locker;
    std::unique_ptr<PlasmaDesktops> desktops;
    std::unique_ptr<PlasmaCanvasWindowFactory> factory;
};

TEST_F(PlasmaCanvasWindowFactoryTest, AHandOverThatCannotBeTakenChangesNothingAndSaysWhy) {
    const QUrl red = picture("red.png", Qt::red);
    const QUrl movie = QUrl::fromLocalFile("/movies/clip.mp4");
    const struct {
        const char* name;
        std::function<void(PlasmaCanvasWindowFactoryTest&)> arrange;
        QUrl url;
        bool video;
        QString error;
    } cases[] = {
        {"config writer missing",
         [](PlasmaCanvasWindowFactoryTest& t) { t.tools.missing = {"kwriteconfig5"}; }, red, false,
         "Plindo can't reach the lock screen's settings: KDE's kwriteconfig5 is missing (package "
         "libkf5config-bin)."},
        {"scripts refused",
         [](PlasmaCanvasWindowFactoryTest& t) {
             t.shell.failWith("Administrative policies prevent script execution");
         },
         red, false,
         "Plasma's desktop refused Plindo's change: Administrative policies prevent script "
         "execution"},
        {"a containment refuses part way",
         [](PlasmaCanvasWindowFactoryTest& t) { t.plasmaShows(/*secondRefusesWrites=*/true); }, red,
         false, "Plasma's desktop refused Plindo's change: Error: Widgets are locked"},
        {"a movie that cannot play",
         [](PlasmaCanvasWindowFactoryTest& t) {
             t.movieAnswer = Error::platform("The desktop can't play clip.mp4: it isn't a movie "
                                             "Plindo can read.");
         },
         movie, true, "The desktop can't play clip.mp4: it isn't a movie Plindo can read."},
        {"a picture that cannot be read",
         {},
         QUrl::fromLocalFile("/pictures/broken.png"),
         false,
         "Plindo can't read the desktop picture /pictures/broken.png."},
        // Last: plasmashell does not come back.
        {"plasmashell away", [](PlasmaCanvasWindowFactoryTest& t) { t.shell.quit(); }, red, false,
         "Plasma's desktop (plasmashell) isn't running, so Plindo can't set the wallpapers."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same containments with all faults cleared, so it sees only
        // its own arrangement; plasmashell away runs last because nothing here brings it back.
        plasmaShows();
        const QStringList before = shown();
        tools.missing.clear();
        shell.failWith({});
        movieAnswer = Result<void>::success();
        if (c.arrange)
            c.arrange(*this);
        const Result<void> handed = factory->handOver(c.url, c.video);
        ASSERT_FALSE(handed.ok());
        EXPECT_EQ(handed.error().localizedDescription(), c.error);
        shell.failWith({});
        EXPECT_EQ(shown(), before);
        // No locker entry was written either, so a failure leaves neither side changed.
        EXPECT_TRUE(tools.writes.isEmpty());
        // Nothing to take back.
        const int scripts = shell.scriptCount();
        factory->takeBack();
        EXPECT_EQ(shell.scriptCount(), scripts);
    }
}

TEST_F(PlasmaCanvasWindowFactoryTest, AHandOverIsWhatTheWindowsShowAndCanBeTakenBack) {
    plasmaShows();
    const QUrl red = picture("red.png", Qt::red);
    const QUrl green = picture("green.png", Qt::green);
    const Display display{1u, QRectF(0, 0, 800, 600), 1.0};

    // Handed over, then shown by the canvas's windows with the same picture: nothing more to do.
    ASSERT_TRUE(factory->handOver(red, false).ok());
    // The first hand-over saved exactly one picture, and its file URL replaced the colour plugin
    // on containment 0 as well.
    const QStringList first = savedPictures();
    ASSERT_EQ(first.size(), 1);
    const QString redFile = QUrl::fromLocalFile(QDir(folder.path()).filePath(first[0])).toString();
    EXPECT_EQ(shown(), QStringList({"org.kde.image", redFile, "org.kde.image", redFile}));
    int scripts = shell.scriptCount();
    // The window's picture is the one already shown, so no script is needed.
    EXPECT_TRUE(factory->createImageWindow(display, pictures.value(red)));
    EXPECT_EQ(shell.scriptCount(), scripts);

    // The next hand-over keeps the picture it replaced until it is known to stay; taken back,
    // every containment shows that picture again.
    ASSERT_TRUE(factory->handOver(green, false).ok());
    // The replaced red file stays on disk next to green, so that takeBack can show it again.
    EXPECT_EQ(savedPictures().size(), 2);
    EXPECT_NE(shell.look(0, "Image"), redFile);
    factory->takeBack();
    EXPECT_EQ(shown(), QStringList({"org.kde.image", redFile, "org.kde.image", redFile}));
    EXPECT_TRUE(savedPictures().contains(first[0]));
    scripts = shell.scriptCount();
    // A second takeBack has nothing left to undo and runs no script.
    factory->takeBack();
    EXPECT_EQ(shell.scriptCount(), scripts);

    // A movie, taken back to what each containment showed before the first hand-over.
    plasmaShows();
    const QUrl movie = QUrl::fromLocalFile("/movies/clip.mp4");
    ASSERT_TRUE(factory->handOver(movie, true).ok());
    EXPECT_EQ(shell.look(1, "plugin"), PlasmaWallpaper::videoPlugin);
    EXPECT_EQ(shell.look(1, "Movie"), movie.toString());
    scripts = shell.scriptCount();
    // Playing the movie that was just handed over runs no further script.
    factory->createVideoPlayer(movie)->play();
    EXPECT_EQ(shell.scriptCount(), scripts);
    factory->takeBack();
    EXPECT_EQ(shown(), QStringList({"org.kde.color", "", "org.kde.image", "file:///old.png"}));

    // The movie playing already, with its poster, stays as it is: only the look before.
    const QUrl poster = QUrl::fromLocalFile("/movies/clip-poster.png");
    ASSERT_TRUE(shell.withDesktops([&](test::StandInDesktops& d) {
        return d.run(PlasmaScript::setDesktops(PlasmaWallpaper::video(movie, poster))).ok();
    }));
    scripts = shell.scriptCount();
    ASSERT_TRUE(factory->handOver(movie, true).ok());
    // Exactly one script runs and containment 0 keeps its Poster, so the hand-over did not rewrite
    // the containments without it.
    EXPECT_EQ(shell.scriptCount(), scripts + 1);
    EXPECT_EQ(shell.look(0, "Poster"), poster.toString());
}

} // namespace
