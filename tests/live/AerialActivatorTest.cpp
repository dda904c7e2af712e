/*
 * Checks restarting the wallpaper services, atomic agent file writes, and recovery from a corrupt
 * store or manifest. Each test gets a fresh TestPlatform whose tools record killall calls. It also
 * gets an AerialPlaces built over that platform's paths with no extra folders, and an
 * AerialActivator that shares the platform's clock and tools. Results are judged by comparing the
 * recorded killalls with the shared killallOrder and by reading files back from the fake home.
 */
#include "live/AerialActivator.h"

#include "live/AerialManifestFile.h"
#include "live/AerialPlaces.h"
#include "live/AgentFiles.h"
#include "live/WallpaperStoreActivation.h"
#include "support/AgentRestarts.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using test::fileNames;
using test::killallOrder;
using test::readAll;
using test::writeFile;

// Member order matters: tp is constructed first, so places and activator can take its paths, clock
// and tools.
class AerialActivatorTest : public ::testing::Test {
protected:
    // The killall commands recorded so far on this fixture's fake tools, in call order.
    QStringList killalls() const { return test::killalls(tp.tools); }

    test::TestPlatform tp;
    const AerialPlaces places{tp.paths, {}};
    AerialActivator activator{*tp.platform.clock, tp.tools, places};
};

TEST_F(AerialActivatorTest, restartWithoutCacheFolderStillKillsInOrder) {
    activator.restartWallpaperServices();
    EXPECT_EQ(killalls(), killallOrder);
    // With no cache folder present, the restart still runs but does not create the version file.
    EXPECT_FALSE(QFileInfo::exists(places.aerialCacheFolder() + "/cacheVersion.db"));
}

TEST_F(AerialActivatorTest, restartCleansTheAerialCache) {
    const QString cache = places.aerialCacheFolder();
    // Only the lowercase ".bmp" files are expected to go, so "c.BMP" shows the extension match is
    // case-sensitive, and the png is left alone.
    for (const char* name : {"a.bmp", "b.bmp", "c.BMP", "d.png", "cacheVersion.db"})
        writeFile(cache + "/" + name, "old");
    activator.restartWallpaperServices();
    EXPECT_EQ(fileNames(cache), (QStringList{"c.BMP", "cacheVersion.db", "d.png"}));
    // The version file survives, rewritten to version 0 rather than deleted.
    EXPECT_EQ(readAll(cache + "/cacheVersion.db"), R"({"version":0})");
    EXPECT_EQ(killalls(), killallOrder);
}

TEST_F(AerialActivatorTest, writeAtomicallyCreatesFoldersAndLogsFailures) {
    const test::LogCapture log;
    const QString target = tp.paths.homeDirectory() + "/a/b/c/entries.json";
    AgentFiles::writeAtomically("one", target);
    EXPECT_EQ(readAll(target), "one");
    AgentFiles::writeAtomically("two", target);
    EXPECT_EQ(readAll(target), "two");
    // After two writes only the target is left in its folder, so no temporary file is left next to
    // it.
    EXPECT_EQ(fileNames(QFileInfo(target).absolutePath()), QStringList{"entries.json"});
    EXPECT_TRUE(log.captured().isEmpty());

    // A plain file where a folder is needed makes the next write fail, and the failure must
    // produce exactly one log line naming the path.
    writeFile(tp.paths.homeDirectory() + "/blocker", "a file, not a folder");
    const QString blocked = tp.paths.homeDirectory() + "/blocker/entries.json";
    AgentFiles::writeAtomically("x", blocked);
    ASSERT_EQ(log.captured().size(), 1);
    EXPECT_TRUE(log.captured().first().startsWith("Plindo: failed to write " + blocked + ": "));
}

TEST_F(AerialActivatorTest, corruptStoreAndManifestAreReplaced) {
    AerialManifestFile manifestFile(places.aerialManifestPath());
    writeFile(places.storePath(), "bplist00 garbage");
    writeFile(places.aerialManifestPath(), "{\"assets\": [");
    // The store holds unparsable bytes, yet activation succeeds and afterwards reads back as ID-1.
    activator.writeStoreActivation("ID-1");
    manifestFile.insertIntoManifest("ID-1", "/v/ID-1.mov", "/t/ID-1.png", std::nullopt);
    EXPECT_EQ(WallpaperStoreActivation::activeAssetID(readAll(places.storePath())), "ID-1");
    // The lookup uses a lowercase ID against the upper-case one inserted, so the check passes only
    // if it ignores case.
    EXPECT_TRUE(manifestFile.manifestContainsAsset("id-1"));
    EXPECT_EQ(QJsonDocument::fromJson(readAll(places.aerialManifestPath()))
                  .object()
                  .value("version")
                  .toInt(),
              1);
}

} // namespace
} // namespace plindo
