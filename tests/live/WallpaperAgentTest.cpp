#include "HostTools.h"
#include "catalog/CatalogFolders.h"
#include "live/LiveWallpaperManager.h"
#include "platform/standin/HostState.h"
#include "support/FakeSwitcherAccess.h"
#include "support/Fakes.h"
#include "support/TestMovie.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace plindo {
namespace {

// The stand-in agent reads what the live lock screen wrote into a host root and reports what the
// lock screen plays; here with the real re-encoder, end to end.
TEST(WallpaperAgent, playsTheRegisteredCopyAndSeesTheUpgrade) {
    test::TestPlatform tp;
    const QString root = tp.paths.root();
    // The host state gets a user before the agent runs. The update must report success, or the
    // rest of the test is skipped.
    ASSERT_TRUE(host::HostState(host::HostRoot(root)).update([](QJsonObject& s) {
        s.insert("user", "tester");
    }));
    // No status exists until the agent has been restarted at least once.
    EXPECT_TRUE(host::wallpaperAgentStatus(root).isEmpty());

    host::restartWallpaperAgent(root); // nothing activated yet
    QJsonObject status = host::wallpaperAgentStatus(root);
    EXPECT_TRUE(status.value("assetID").isNull());
    EXPECT_FALSE(status.value("exists").toBool());
    EXPECT_EQ(status.value("restarts").toInt(), 1);

    const QString source = tp.paths.homeDirectory() + "/Movies/clip.mp4";
    QDir().mkpath(QFileInfo(source).absolutePath());
    // This is a 1.5-second 320×240 H.264 clip at 30 frames per second, written with indexFirst
    // false.
    ASSERT_TRUE(test::TestMovie::write(source, {.size = {320, 240},
                                                .seconds = 1.5,
                                                .rate = 30,
                                                .codec = test::TestMovie::Codec::h264,
                                                .indexFirst = false}));

    CatalogFolders catalog(tp.paths);
    test::FakeSwitcherAccess switcher;
    LiveWallpaperManager live(tp.platform,
                              {catalog.aerialsDirectory(), catalog.appleAerialVideosDirectory()});
    live.setSwitcher(&switcher);
    // On success the result holds the path of the registered copy. The asset ID checked below is
    // that file's complete base name.
    const Result<QString> copy = live.setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(copy) << qPrintable(copy.error().localizedDescription());
    const QString assetID = QFileInfo(copy.value()).completeBaseName();

    host::restartWallpaperAgent(root);
    status = host::wallpaperAgentStatus(root);
    EXPECT_EQ(status.value("assetID").toString(), assetID);
    EXPECT_EQ(status.value("video").toString(), copy.value());
    EXPECT_TRUE(status.value("exists").toBool());
    EXPECT_EQ(status.value("restarts").toInt(), 2);

    // The fake switcher reports the registered copy as its saved video before the upgrades finish.
    // The test then expects exactly one catch-up sweep.
    switcher.savedVideo = QUrl::fromLocalFile(copy.value());
    live.waitForUpgrades();
    // Delivers the events that were posted while the upgrades ran, so the sweep count is settled
    // before it is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(switcher.catchUpSweeps, 1);
    host::restartWallpaperAgent(root);
    status = host::wallpaperAgentStatus(root);
    EXPECT_EQ(status.value("assetID").toString(), assetID);
    // The asset ID is unchanged, but after the upgrade the agent now reports the video as
    // temporally scalable.
    EXPECT_TRUE(status.value("temporallyScalable").toBool());
}

} // namespace
} // namespace plindo
