/*
 * Tests BackdropCanvasWindowFactory, which puts Plindo's pictures on the desktop through a
 * SessionDesktopPictures backdrop and opens canvas windows only when no program draws the desktop
 * icons. The fixture wires in fakes: FakeBackdrop keeps a URL per display number and can be made
 * to fail, FakeCanvasWindowFactory records the windows it opens, and the hooks report the icon
 * drawer from icons, count notice changes and hand back one fixed poster for any movie. The last
 * test stacks GreeterDesktopPictures on the same factory, with an AccountsDouble on a private bus.
 */
#include "platform/desktop/BackdropCanvasWindowFactory.h"

#include "AccountsDouble.h"
#include "platform/desktop/GreeterDesktopPictures.h"
#include "support/Await.h"
#include "support/FakeCanvasWindowFactory.h"
#include "support/Fakes.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;
using test::FakeCanvasWindowFactory;

namespace {

// A desktop's backdrop: a picture per display, set by Plindo or by the person.
class FakeBackdrop : public SessionDesktopPictures {
public:
    std::optional<QUrl> desktopImageUrl(const Display& display) const override {
        // A display without a number is keyed as 0, both when reading and when setting.
        const auto it = shown.find(display.number.value_or(0));
        return it == shown.end() ? std::nullopt : std::optional<QUrl>(it->second);
    }
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions&) override {
        // A non-empty failure makes every set return that text and leaves shown and sets
        // untouched; problem() reports the same text.
        if (!failure.isEmpty())
            return Error::platform(failure);
        shown[display.number.value_or(0)] = url;
        ++sets;
        return Result<void>::success();
    }
    QString problem() const override { return failure; }

    std::map<quint32, QUrl> shown;
    QString failure;
    int sets = 0;
};

QImage filled(Qt::GlobalColor colour) {
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class BackdropCanvasWindowFactoryTest : public ::testing::Test {
protected:
    BackdropCanvasWindowFactoryTest() {
        screens.displays = test::twoDisplays();
        // The hooks read the fixture's fields at call time, so a test can switch between the icon
        // and no-icon paths by changing icons between calls.
        hooks.iconsDrawer = [this] { return icons; };
        hooks.noticeChanged = [this] { ++noticeChanges; };
        // Ignores the movie's URL and completes at once with poster.
        hooks.posterFor = [this](QUrl) -> QCoro::Task<QUrl> { co_return QUrl(poster); };
    }
    // Each call builds a new factory over the same fakes, screens and folder.
    std::unique_ptr<BackdropCanvasWindowFactory> make() {
        return std::make_unique<BackdropCanvasWindowFactory>(backdrop, screens, windows,
                                                             folder.path(), hooks);
    }
    const Display& display(int n) const { return screens.displays[n]; }

    test::FakeScreens screens;
    FakeBackdrop backdrop;
    FakeCanvasWindowFactory windows;
    QTemporaryDir folder;
    BackdropCanvasWindowFactory::Hooks hooks;
    QString icons = QStringLiteral("xfdesktop");
    QUrl poster = QUrl::fromLocalFile(QStringLiteral("/posters/movie-poster.png"));
    int noticeChanges = 0;
};

TEST_F(BackdropCanvasWindowFactoryTest, APictureIsTheBackdropAndCoversNoIcons) {
    auto factory = make();
    auto window = factory->createImageWindow(display(0), filled(Qt::red));
    ASSERT_TRUE(window);
    // The icons' window draws it: none of Plindo's windows goes above it.
    EXPECT_TRUE(windows.windows.isEmpty());
    // map::at throws if display 0 got no URL, so this line also fails the test when no set
    // happened.
    const QString saved = backdrop.shown.at(*display(0).number).toLocalFile();
    EXPECT_TRUE(saved.startsWith(folder.path()));
    // Pixel (3, 3) lies inside the 16 × 9 image, so reading red shows that the saved file holds
    // the picture.
    EXPECT_EQ(QImage(saved).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_FALSE(backdrop.shown.count(*display(1).number));

    // Without icons the canvas draws above a backdrop that holds the same picture, so that the
    // desktop keeps it once the canvas goes.
    icons.clear();
    auto drawn = factory->createImageWindow(display(1), filled(Qt::red));
    ASSERT_EQ(windows.windows.size(), 1);
    EXPECT_EQ(windows.windows[0]->display, display(1));
    // Display 1 gets the same file path as display 0 for an identical image.
    EXPECT_EQ(backdrop.shown.at(*display(1).number).toLocalFile(), saved);
    EXPECT_EQ(factory->notice(), QString());
}

TEST_F(BackdropCanvasWindowFactoryTest, AMovieIsDrawnAboveItsPosterAndSaysItHidesTheIcons) {
    auto factory = make();
    auto player = factory->createVideoPlayer(QUrl::fromLocalFile("/movies/movie.mov"));
    // Poster sets finish through the coroutine hook, so the test waits until both displays have
    // been set.
    ASSERT_TRUE(test::waitUntil([&] { return backdrop.sets == 2; }));
    EXPECT_EQ(backdrop.shown.at(*display(0).number), poster);
    EXPECT_EQ(backdrop.shown.at(*display(1).number), poster);
    auto window = factory->createVideoWindow(display(0), *player);
    ASSERT_EQ(windows.windows.size(), 1);
    EXPECT_TRUE(windows.windows[0]->isVideo);
    EXPECT_EQ(factory->notice(), "The movie on your desktop hides the desktop icons.");
    // Opening the video window changed the notice exactly once.
    EXPECT_EQ(noticeChanges, 1);
    // The poster is Plindo's, not the person's new desktop.
    EXPECT_EQ(factory->outsideChoice(display(0)), std::nullopt);

    icons.clear();
    EXPECT_EQ(factory->notice(), QString());
    icons = QStringLiteral("xfdesktop");
    auto picture = factory->createImageWindow(display(0), filled(Qt::blue));
    EXPECT_EQ(factory->notice(), QString());
    // Replacing the movie with a picture clears the notice and counts a second change.
    EXPECT_EQ(noticeChanges, 2);
}

TEST_F(BackdropCanvasWindowFactoryTest, ABackdropSomeoneElseSetIsTheirs) {
    auto factory = make();
    const QUrl theirs = QUrl::fromLocalFile(QStringLiteral("/usr/share/backgrounds/theirs.jpg"));
    // Before Plindo's first set the backdrop is whatever the desktop had.
    backdrop.shown[*display(0).number] = theirs;
    // Before Plindo has set anything, a backdrop the desktop already had does not count as an
    // outside choice.
    EXPECT_EQ(factory->outsideChoice(display(0)), std::nullopt);

    auto window = factory->createImageWindow(display(0), filled(Qt::red));
    EXPECT_EQ(factory->outsideChoice(display(0)), std::nullopt);
    // Once Plindo has set display 0, a different URL there is the person's choice; display 1,
    // never set, stays nullopt.
    backdrop.shown[*display(0).number] = theirs;
    EXPECT_EQ(factory->outsideChoice(display(0)), theirs);
    EXPECT_EQ(factory->outsideChoice(display(1)), std::nullopt);
}

TEST_F(BackdropCanvasWindowFactoryTest, NoHandOverWhileTheBackdropCannotFollow) {
    auto factory = make();
    // handOver succeeds while the backdrop can be set. With a failure present it is refused,
    // carrying the backdrop's message.
    EXPECT_TRUE(factory->handOver(QUrl::fromLocalFile("/a.jpg"), false));
    backdrop.failure = QStringLiteral("xfconfd isn't running.");
    const Result<void> refused = factory->handOver(QUrl::fromLocalFile("/a.jpg"), false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().localizedDescription(), backdrop.failure);
}

// The system wallpaper beside that backdrop: the greeter's picture.
TEST_F(BackdropCanvasWindowFactoryTest, TheGreetersPictureIsTheSystemWallpaper) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    test::AccountsDouble accounts(bus);
    QTemporaryDir shared;
    QTemporaryDir home;
    // The greeter talks over the "app" connection for user 1000 and keeps its copies under shared.
    GreeterBackground greeter(bus.connect(QStringLiteral("app")), 1000, shared.path());
    auto factory = make();
    GreeterDesktopPictures pictures(greeter, backdrop, *factory, screens);
    EXPECT_EQ(pictures.problem(), QString());

    const QString lock = home.filePath(QStringLiteral("lock.png"));
    filled(Qt::green).save(lock);
    // Every display sets the one picture; it is set once.
    for (const Display& each : screens.displays)
        ASSERT_TRUE(pictures.setDesktopImageUrl(QUrl::fromLocalFile(lock), each, {}));
    // The reported URL is the lock file itself, although the accounts double holds a copy under
    // shared. sets staying 0 shows that the system wallpaper never touched the desktop backdrop.
    EXPECT_EQ(pictures.desktopImageUrl(display(1)), QUrl::fromLocalFile(lock));
    EXPECT_TRUE(accounts.background().startsWith(shared.path()));
    EXPECT_EQ(backdrop.sets, 0);

    // The person's own greeter picture goes to the lock side's adoption, not the sweep.
    const QString theirs = home.filePath(QStringLiteral("theirs.png"));
    filled(Qt::yellow).save(theirs);
    accounts.setBackground(theirs);
    EXPECT_EQ(pictures.outsideLockChoice(), QUrl::fromLocalFile(theirs));
    EXPECT_EQ(pictures.desktopImageUrl(display(0)), QUrl::fromLocalFile(lock));

    // Their backdrop is the desktop's outside choice.
    auto window = factory->createImageWindow(display(0), filled(Qt::red));
    // Simulates the person replacing the backdrop on display 0 after Plindo has set it.
    backdrop.shown[*display(0).number] = QUrl::fromLocalFile(theirs);
    EXPECT_EQ(pictures.desktopImageUrl(display(0)), QUrl::fromLocalFile(theirs));

    // The desktop copying its backdrop to the greeter is no lock choice, and is answered with the
    // lock picture.
    auto again = factory->createImageWindow(display(1), filled(Qt::blue));
    // echo is the file Plindo saved for display 1; pushing it to the greeter acts out the desktop
    // copying its backdrop.
    const QUrl echo = backdrop.shown.at(*display(1).number);
    ASSERT_TRUE(pictures.setDesktopImageUrl(QUrl::fromLocalFile(lock), display(0), {}));
    accounts.setBackground(echo.toLocalFile());
    // The greeter's picture goes back to a copy under shared, meaning the lock picture has been
    // applied again.
    ASSERT_TRUE(test::waitUntil([&] { return accounts.background().startsWith(shared.path()); }));
    EXPECT_EQ(pictures.outsideLockChoice(), std::nullopt);
    EXPECT_EQ(pictures.desktopImageUrl(display(1)), QUrl::fromLocalFile(lock));

    // A file that does not exist cannot become the picture.
    EXPECT_FALSE(pictures.setDesktopImageUrl(QUrl::fromLocalFile(home.filePath("none.png")),
                                             display(0), {}));
    // Named connections last for the whole process, so "app" is dropped before another test opens
    // one under the same name.
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

} // namespace
