#include "live/AerialUpgrades.h"

#include "live/AerialPlaces.h"
#include "live/AerialRegistry.h"
#include "support/FakeTranscoder.h"
#include "support/Fakes.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace plindo {
namespace {

using test::readAll;
using test::writeFile;

const QString assetID = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");

class AerialUpgradesTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(source, "the user's movie");
        writeFile(aerial, "the installed copy");
    }
    std::unique_ptr<AerialUpgrades> make() {
        return std::make_unique<AerialUpgrades>(
            transcoder.functions(), registry,
            [this](const QString& id, const QString& path) { upgraded << id + " " + path; });
    }

    test::TestPlatform tp;
    const AerialPlaces places{tp.paths, {}};
    AerialRegistry registry{tp.defaults, places};
    test::FakeTranscoder transcoder;
    QStringList upgraded;
    const QString source = tp.paths.homeDirectory() + "/Movies/clip.mp4";
    const QString aerial = places.aerialVideo(assetID);
};

TEST_F(AerialUpgradesTest, twoUpgradesForOneIDRunOneTranscode) {
    const std::unique_ptr<AerialUpgrades> upgrades = make();
    const auto drain = [&] {
        upgrades->waitForUpgrades();
        QCoreApplication::sendPostedEvents();
    };
    transcoder.gate.acquire(1000); // hold the first transcode at its start
    upgrades->upgradeInBackgroundIfNeeded(assetID, source, aerial);
    ASSERT_TRUE(transcoder.started.tryAcquire(1, 10000));
    upgrades->upgradeInBackgroundIfNeeded(assetID, source, aerial);
    transcoder.gate.release(1000);
    drain();
    EXPECT_EQ(transcoder.runs, 1);
    EXPECT_EQ(upgraded, QStringList{assetID + " " + aerial});

    // Once it has ended, the ID may be upgraded again (here: nothing to do, already scalable).
    upgrades->upgradeInBackgroundIfNeeded(assetID, source, aerial);
    drain();
    EXPECT_EQ(transcoder.runs, 1);
    EXPECT_EQ(upgraded.size(), 1);
}

// The main thread hears of a finished upgrade only while the upgrades are alive: a finish still
// queued when they go is dropped, while the replaced copy and the refreshed registry stay.
TEST_F(AerialUpgradesTest, finishIsToldOnTheMainThreadOnlyWhileAlive) {
    for (const bool destroyFirst : {false, true}) {
        upgraded.clear();
        writeFile(aerial, "the installed copy");
        std::unique_ptr<AerialUpgrades> upgrades = make();
        upgrades->upgradeInBackgroundIfNeeded(assetID, source, aerial);
        upgrades->waitForUpgrades();
        EXPECT_TRUE(upgraded.isEmpty()) << destroyFirst; // not before the main thread's turn
        if (destroyFirst)
            upgrades.reset();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(upgraded.size(), destroyFirst ? 0 : 1) << destroyFirst;
        EXPECT_EQ(readAll(aerial), "transcoded:" + source.toUtf8()) << destroyFirst;
        EXPECT_EQ(registry.registeredName(assetID), "clip") << destroyFirst;
    }
}

} // namespace
} // namespace plindo
