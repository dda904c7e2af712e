#include "ui/MainWindow.h"

#include "design/Design.h"
#include "support/Await.h"
#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "support/FakeShellServices.h"
#include "support/Fakes.h"
#include "ui/ContentViewModel.h"
#include "ui/LockScreenClock.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// A small painted landscape: a sky gradient, a sun and two hills.
QImage landscape(QColor top, QColor bottom, QColor hills, QColor sun) {
    QImage image(960, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(640, 300), 70, 70);
    QPainterPath back;
    back.moveTo(0, 420);
    back.cubicTo(240, 330, 520, 470, 960, 360);
    back.lineTo(960, 600);
    back.lineTo(0, 600);
    p.setBrush(hills.lighter(125));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(0, 500);
    front.cubicTo(300, 420, 600, 560, 960, 470);
    front.lineTo(960, 600);
    front.lineTo(0, 600);
    p.setBrush(hills);
    p.drawPath(front);
    return image;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        sources.drops = dir.filePath("Drops");
        desert =
            save("Desert Dusk.jpg", landscape(QColor(0x2B, 0x3A, 0x67), QColor(0xF2, 0x9E, 0x6B),
                                              QColor(0x6B, 0x3F, 0x5E), QColor(0xFF, 0xD8, 0x9B)));
        lake =
            save("Alpine Lake.png", landscape(QColor(0x7F, 0xB7, 0xE8), QColor(0xE3, 0xF1, 0xF6),
                                              QColor(0x2F, 0x6D, 0x5B), QColor(0xFF, 0xFF, 0xF0)));
        images.cache.insert(desert, QImage(desert.toLocalFile()));
        images.cache.insert(lake, QImage(lake.toLocalFile()));
        video = QUrl::fromLocalFile(dir.filePath("Coastline.mov"));
        QFile(video.toLocalFile()).open(QIODevice::WriteOnly);
        sources.posters.insert(video,
                               save("Coastline-poster.png",
                                    landscape(QColor(0x1D, 0x4E, 0x89), QColor(0x9B, 0xD3, 0xE0),
                                              QColor(0x16, 0x3A, 0x4F), QColor(0xFF, 0xF4, 0xD6))));
    }

    QUrl save(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    std::unique_ptr<MainWindow> makeWindow() {
        auto window = std::make_unique<MainWindow>(tp.platform, pair, shell, &images, &sources,
                                                   nullptr, std::nullopt);
        // The first appearance shows the saved pair; the scenes choose files after it.
        if (!qEnvironmentVariable("PLINDO_SCREENSHOT_DIR").isEmpty())
            window->window()->show();
        return window;
    }

    // Shows the window, lets it settle and saves what it draws when a folder is given.
    void shoot(MainWindow& window, const char* name) {
        const QString folder = qEnvironmentVariable("PLINDO_SCREENSHOT_DIR");
        QQuickWindow* quick = window.quickWindow();
        ASSERT_NE(quick, nullptr);
        if (!quick->isVisible())
            quick->show();
        waitUntil([] { return false; }, 900);
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QImage image = quick->grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
    }

    QTemporaryDir dir;
    TestPlatform tp;
    FakePairBackend pair;
    FakeShellServices shell;
    FakeImageLoader images;
    FakePreviewSources sources;
    QUrl desert, lake, video;
};

TEST_F(MainWindowTest, LoadsTheWindowAtItsIdealAndMinimumSizes) {
    auto window = makeWindow();
    ASSERT_NE(window->window(), nullptr);
    EXPECT_EQ(window->window()->size(), QSize(760, 500));
    EXPECT_EQ(window->window()->minimumSize(), QSize(640, 440));
    EXPECT_EQ(window->window()->title(), "Plindo");
}

TEST_F(MainWindowTest, ShowingTheWindowRunsItsAppearance) {
    pair.savedDesktop = desert;
    pair.savedLogin = lake;
    pair.reappliedAtLaunch = true;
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

class Screenshots : public MainWindowTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("PLINDO_SCREENSHOT_DIR").isEmpty())
            GTEST_SKIP() << "set PLINDO_SCREENSHOT_DIR (under a real display) to take screenshots";
    }
};

TEST_F(Screenshots, Empty) {
    auto window = makeWindow();
    shoot(*window, "main-empty");
}

TEST_F(Screenshots, TwoImagesChosen) {
    auto window = makeWindow();
    window->model()->setImage(ImportTarget::Desktop, desert);
    window->model()->setImage(ImportTarget::Login, lake);
    shoot(*window, "main-two-images");
}

TEST_F(Screenshots, VideoLockScreenAndToast) {
    pair.autoResult = Result<void>();
    auto window = makeWindow();
    window->model()->setImage(ImportTarget::Desktop, desert);
    window->model()->setImage(ImportTarget::Login, video);
    shoot(*window, "main-video-lock-screen");
    window->model()->applyWallpapers();
    shoot(*window, "main-toast");
}

TEST_F(Screenshots, Paused) {
    pair.savedDesktop = desert;
    pair.savedLogin = lake;
    pair.reappliedAtLaunch = true;
    auto window = makeWindow();
    window->window()->show();
    window->model()->setPaused(true);
    shoot(*window, "main-paused");
}

TEST_F(Screenshots, SettingsCard) {
    pair.savedDesktop = desert;
    pair.savedLogin = lake;
    pair.reappliedAtLaunch = true;
    shell.loginItemEnabled = true;
    auto window = makeWindow();
    window->window()->show();
    window->model()->setSettingsVisible(true);
    shoot(*window, "main-settings");
}

TEST_F(Screenshots, DarkAppearance) {
    auto window = makeWindow();
    window->design()->setDarkOverride(true);
    window->model()->setImage(ImportTarget::Desktop, desert);
    window->model()->setImage(ImportTarget::Login, video);
    shoot(*window, "main-dark");
}

TEST_F(Screenshots, Alert) {
    pair.autoResult =
        Result<void>(Error("WallpaperSwitcherError", 2, "The lock screen file could not be read."));
    auto window = makeWindow();
    window->model()->setImage(ImportTarget::Desktop, desert);
    window->model()->setImage(ImportTarget::Login, lake);
    window->model()->applyWallpapers();
    shoot(*window, "main-alert");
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
