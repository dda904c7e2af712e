/*
 * Checks that KScreenLockerConfig stores a lock screen wallpaper through KDE's config tools and
 * reads it back. The first four tests drive a recording tool runner with FakeKConfigTools, which
 * keeps a key store and can fail a key, lack tools or accept --notify. The last test runs the real
 * tools against a temporary XDG_CONFIG_HOME. Together they cover write order, keeping the old
 * values when a write fails, telling outside edits from the app's own by the config file's time,
 * and the problem text when tools are missing.
 */
#include "platform/plasma/KScreenLockerConfig.h"

#include "platform/desktop/DesktopPaths.h"
#include "platform/qt/QtToolRunner.h"
#include "support/FakeKConfigTools.h"
#include "support/Fakes.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;
using plindo::test::FakeKConfigTools;

namespace {

// Keys in the tools' store are the group path, a colon, then the key name.
const QString imageKey = QStringLiteral("Greeter/Wallpaper/org.kde.image/General:Image");
const QString pluginKey = QStringLiteral("Greeter:WallpaperPlugin");

// The expected writes put every entry before the plugin key: FillMode then Image for the picture,
// Poster then Movie for the video. Tools that don't accept --notify must never be passed it.
TEST(KScreenLockerConfigTest, WritesTheEntriesThenThePluginAndReadsThemBack) {
    const QUrl awkward = QUrl::fromLocalFile(QStringLiteral("/p/-it's \"a\"\\b\nÉté.png"));
    const QUrl movie = QUrl::fromLocalFile(QStringLiteral("/m/clip one.mp4"));
    const QUrl poster = QUrl::fromLocalFile(QStringLiteral("/m/clip one-poster.png"));
    const struct {
        PlasmaWallpaper wallpaper;
        QStringList writes;
    } cases[] = {
        {PlasmaWallpaper::picture(awkward),
         {"Greeter/Wallpaper/org.kde.image/General:FillMode", imageKey, pluginKey}},
        {PlasmaWallpaper::video(movie, poster),
         {"Greeter/Wallpaper/com.plindo.video/General:Poster",
          "Greeter/Wallpaper/com.plindo.video/General:Movie", pluginKey}},
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        test::FakeToolRunner runner;
        FakeKConfigTools tools(runner);
        KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
        ASSERT_TRUE(locker.write(c.wallpaper).ok());
        EXPECT_EQ(tools.writes, c.writes);
        EXPECT_EQ(locker.read().value(), c.wallpaper);
        EXPECT_EQ(locker.written(), c.wallpaper);
        EXPECT_EQ(locker.outsideChoice(), std::nullopt);
        for (const auto& call : runner.calls())
            EXPECT_FALSE(call.arguments.contains("--notify"));
    }
}

// After a good picture write, a video write whose Movie key fails must report the tool's error
// text, leave the image plugin and its Image entry as they were, and keep written() at the
// picture.
TEST(KScreenLockerConfigTest, AFailedWriteLeavesThePreviousPluginInPlace) {
    QTemporaryDir config;
    test::FakeToolRunner runner;
    FakeKConfigTools tools(runner);
    KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
    const PlasmaWallpaper picture = PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/a.png"));
    ASSERT_TRUE(locker.write(picture).ok());

    tools.failKey = QStringLiteral("Movie");
    const Result<void> failed = locker.write(PlasmaWallpaper::video(QUrl::fromLocalFile("/m.mp4")));
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().localizedDescription().contains("disk full"));
    EXPECT_EQ(tools.store.value(pluginKey), PlasmaWallpaper::imagePlugin);
    EXPECT_EQ(tools.store.value(imageKey), "file:///p/a.png");
    EXPECT_EQ(locker.written(), picture);

    // With the same plugin, the entries it draws from go back as they were.
    tools.failKey = QStringLiteral("WallpaperPlugin");
    // Here the entries succeed but the plugin write fails; Image must still read a.png afterwards,
    // not b.png.
    ASSERT_FALSE(locker.write(PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/b.png"))).ok());
    EXPECT_EQ(tools.store.value(imageKey), "file:///p/a.png");
    EXPECT_EQ(locker.read().value(), picture);
    EXPECT_EQ(locker.written(), picture);
}

TEST(KScreenLockerConfigTest, AnOutsideChangeIsToldApartFromPlindosOwn) {
    QTemporaryDir config;
    test::FakeToolRunner runner;
    FakeKConfigTools tools(runner);
    KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
    // Before Plindo's first write nothing counts as outside; a missing plugin is the image one.
    tools.store.insert(imageKey, QStringLiteral("/p/theirs.png"));
    EXPECT_EQ(locker.outsideChoice(), std::nullopt);
    // No plugin key is stored, so the image plugin is assumed, and the bare path reads as a file
    // URL.
    EXPECT_EQ(locker.read()->shownFile(), QUrl::fromLocalFile("/p/theirs.png"));

    // Writing what is already there writes nothing and counts as Plindo's.
    tools.writes.clear();
    ASSERT_TRUE(locker.write(PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/theirs.png"))).ok());
    EXPECT_TRUE(tools.writes.isEmpty());
    ASSERT_TRUE(locker.write(PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/mine.png"))).ok());
    // Having just written mine.png, the app's own write isn't reported as outside.
    EXPECT_EQ(locker.outsideChoice(), std::nullopt);

    // The cache follows the file's time, which the real tool changes on every write.
    const struct {
        QString plugin;
        QString key;
        QString value;
        std::optional<QUrl> outside;
    } cases[] = {
        {"org.kde.image", imageKey, "file:///p/new.png", QUrl::fromLocalFile("/p/new.png")},
        {"com.plindo.video", "Greeter/Wallpaper/com.plindo.video/General:Movie", "/m/c.mp4",
         QUrl::fromLocalFile("/m/c.mp4")},
        {"org.kde.color", "", "", std::nullopt},
        {"org.kde.image", imageKey, "", std::nullopt},
        {"org.kde.image", imageKey, "file:///p/mine.png", std::nullopt},
    };
    // Each pass sets the file time one second later than the last, 1700000001 then 1700000002 and
    // so on, so every case presents a newer file.
    int second = 0;
    for (const auto& c : cases) {
        tools.store.insert(pluginKey, c.plugin);
        if (!c.key.isEmpty())
            tools.store.insert(c.key, c.value);
        QFile file(locker.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++second),
                         QFileDevice::FileModificationTime);
        file.close();
        EXPECT_EQ(locker.outsideChoice(), c.outside) << c.plugin.toStdString();
    }
}

// With no FakeKConfigTools on the runner, a write fails with a message naming kwriteconfig5 and
// its package, and read fails too.
TEST(KScreenLockerConfigTest, MissingToolsAndNotifyingTools) {
    QTemporaryDir config;
    {
        test::FakeToolRunner runner;
        KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
        const Result<void> written =
            locker.write(PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/a.png")));
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().localizedDescription().contains(
            "kwriteconfig5 is missing (package libkf5config-bin)"));
        EXPECT_FALSE(locker.read().ok());
    }
    test::FakeToolRunner runner;
    FakeKConfigTools tools(runner, /*notifies=*/true);
    KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
    // The problem follows the tools as they come and go.
    for (const auto& [missing, problem] :
         {std::pair{QStringList{"kreadconfig5", "kwriteconfig5"},
                    QString("Plindo can't reach the lock screen's settings: KDE's kreadconfig5 is "
                            "missing (package libkf5config-bin).")},
          std::pair{QStringList{"kwriteconfig5"},
                    QString("Plindo can't reach the lock screen's settings: KDE's kwriteconfig5 is "
                            "missing (package libkf5config-bin).")},
          std::pair{QStringList{}, QString()}}) {
        // problem() is asked after each change: with both tools gone it names kreadconfig5, with
        // only kwriteconfig5 gone it names that, and it is empty once both are found.
        tools.missing = missing;
        EXPECT_EQ(locker.problem(), problem) << missing.join(' ').toStdString();
    }
    ASSERT_TRUE(locker.write(PlasmaWallpaper::picture(QUrl::fromLocalFile("/p/a.png"))).ok());
    int writes = 0;
    for (const auto& call : runner.calls())
        if (call.executable == KScreenLockerConfig::writeTool && call.arguments.contains("--key")) {
            ++writes;
            EXPECT_TRUE(call.arguments.contains("--notify"));
        }
    // A picture takes three --key writes (FillMode, Image, plugin), and each carries --notify
    // because these tools accept it.
    EXPECT_EQ(writes, 3);
}

// KDE's own tools on a config folder of the test's own: what Plindo writes, any path, is what
// KConfig holds and reads back.
TEST(KScreenLockerConfigTest, RoundTripsThroughKdesOwnTools) {
    QTemporaryDir config;
    // XDG_CONFIG_HOME is pointed at the temporary folder so the real tools write there, and is set
    // back at the end.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    DesktopPaths paths(QProcessEnvironment::systemEnvironment());
    qt::QtToolRunner runner(paths);
    KScreenLockerConfig locker(runner, config.path(), QDBusConnection(QString()));
    // Found on PATH.
    EXPECT_EQ(locker.problem(), QString());
    // A path with quotes, a backslash, a newline and non-ASCII text, and one that looks like a
    // group header and an assignment, must each read back equal through a new locker, so nothing
    // comes from a cache.
    for (const QString& path : {QStringLiteral("/p/-dash's \"q\"\\b\nÉté 東京.png"),
                                QStringLiteral("/p/[Greeter]=x.png")}) {
        const PlasmaWallpaper picture = PlasmaWallpaper::picture(QUrl::fromLocalFile(path));
        ASSERT_TRUE(locker.write(picture).ok());
        KScreenLockerConfig fresh(runner, config.path(), QDBusConnection(QString()));
        EXPECT_EQ(fresh.read().value(), picture) << path.toStdString();
    }
    // A video with an empty poster must also survive the round trip.
    const PlasmaWallpaper video =
        PlasmaWallpaper::video(QUrl::fromLocalFile("/m/clip.mp4"), QUrl());
    ASSERT_TRUE(locker.write(video).ok());
    KScreenLockerConfig fresh(runner, config.path(), QDBusConnection(QString()));
    EXPECT_EQ(fresh.read().value(), video);
    qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace
