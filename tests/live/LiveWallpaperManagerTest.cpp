/*
 * End-to-end tests of LiveWallpaperManager over a fake platform. Choosing a user's video copies it
 * into the aerial video folder under an upper-case UUID stem and writes a thumbnail, a manifest
 * entry, a registry entry and a store activation. It then restarts the agents and starts a
 * background transcode from the user's source. Each test builds a manager from the fixture's
 * platform, catalog folders and FakeTranscoder, gives it a FakeSwitcherAccess, and collects Qt log
 * messages in capturedLog until TearDown. An AerialPlaces over the same folders lets tests inspect
 * what the manager wrote. drainMainThread waits for upgrades and then runs posted events, because
 * finished upgrades are reported on the main thread.
 */
#include "live/LiveWallpaperManager.h"

#include "catalog/CatalogFolders.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "live/AerialManifestFile.h"
#include "live/AerialManifestWriter.h"
#include "live/AerialPlaces.h"
#include "live/AerialRegistry.h"
#include "live/AerialThumbnails.h"
#include "live/LiveWallpaperError.h"
#include "live/WallpaperStoreActivation.h"
#include "support/AgentRestarts.h"
#include "support/Await.h"
#include "support/FakeSwitcherAccess.h"
#include "support/FakeTranscoder.h"
#include "support/Fakes.h"
#include "support/TestFiles.h"
#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using test::FakeSwitcherAccess;
using test::FakeTranscoder;
using test::fileNames;
using test::killallOrder;
using test::readAll;
using test::TestPlatform;
using test::writeFile;

const QString registryKey = QString::fromLatin1(AerialRegistry::registryKey);
// Filled by the installed message handler and cleared in each SetUp, so it holds only the current
// test's messages.
QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLog << message;
}

// 36 characters with dashes, already upper-case, and accepted by QUuid; a null or malformed UUID
// fails.
bool isUpperUuid(const QString& text) {
    return text.size() == 36 && text == text.toUpper() && !QUuid::fromString(text).isNull();
}

class LiveWallpaperManagerTest : public ::testing::Test {
protected:
    // The clips the tests copy ("wide.mp4", 960 × 540, or "tall.mov", 360 × 640), made once per
    // test process.
    static QString madeClip(const QString& name) {
        // Only "tall.mov" is portrait; any other name gives a 960 × 540 clip.
        const QSize size = name == "tall.mov" ? QSize(360, 640) : QSize(960, 540);
        const QString path = test::TestMovie::cached(name, {.size = size,
                                                            .seconds = 1.5,
                                                            .rate = 30,
                                                            .codec = test::TestMovie::Codec::h264,
                                                            .indexFirst = false});
        EXPECT_FALSE(path.isEmpty()) << "could not make " << qPrintable(name);
        return path;
    }

    // The same two folders go to the manager and to places, so both see one layout on disk.
    AerialFolders folders() const {
        return {catalog.aerialsDirectory(), catalog.appleAerialVideosDirectory()};
    }

    void SetUp() override {
        manager =
            std::make_unique<LiveWallpaperManager>(tp.platform, folders(), transcoder.functions());
        manager->setSwitcher(&switcher);
        capturedLog.clear();
        // The previous handler is kept so TearDown can restore it.
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override {
        // The manager goes before the handler is restored, so anything it logs while shutting down
        // still lands in capturedLog.
        manager.reset();
        qInstallMessageHandler(previousHandler);
    }

    // A copy of a generated clip at `path` (created with its folders).
    QString clip(const QString& path, const QString& name = "wide.mp4") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy does not overwrite an existing file, so any old copy is removed first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(madeClip(name), path));
        return path;
    }
    QString userClip(const QString& name = "My Clip.mp4") {
        return clip(tp.paths.homeDirectory() + "/Movies/" + name);
    }
    QStringList killalls() const { return test::killalls(tp.tools); }
    std::optional<QString> activeAsset() const {
        return WallpaperStoreActivation::activeAssetID(readAll(places.storePath()));
    }
    QJsonObject manifest() const {
        return QJsonDocument::fromJson(readAll(places.aerialManifestPath())).object();
    }
    // Waits for background upgrades first, then delivers their queued finish events, then
    // processes any other pending events.
    void drainMainThread() {
        manager->waitForUpgrades();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    TestPlatform tp;
    CatalogFolders catalog{tp.paths};
    // The parts on the same host root as the manager, for the tests that look at one of them.
    AerialPlaces places{tp.paths, folders()};
    AerialManifestFile manifestFile{places.aerialManifestPath()};
    FakeTranscoder transcoder;
    FakeSwitcherAccess switcher;
    std::unique_ptr<LiveWallpaperManager> manager;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(LiveWallpaperManagerTest, usesTheCatalogsCategory) {
    // The manager's category ID must equal the one the catalog looks for, or its aerials would not
    // show up there.
    EXPECT_EQ(QString::fromLatin1(AerialManifestWriter::categoryID),
              SystemWallpaperCatalog::plindoAerialCategoryID());
}

TEST_F(LiveWallpaperManagerTest, olderSystemsAreRefusedBeforeTheFileIsLookedAt) {
    // A system version below 26 makes the manager unsupported.
    tp.systemInfo.version = {25, 3, 0};
    EXPECT_FALSE(manager->isSupported());
    const auto result = manager->setLiveLockScreenNow("/no/such/file.mov", std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(LiveWallpaperError::requiresTahoe));
    EXPECT_EQ(
        result.error().localizedDescription(),
        "Live lock-screen wallpapers require macOS 26 (Tahoe). On earlier macOS versions, the "
        "wallpaper catalog lives in a system (admin-only) folder.");
    // The refusal comes before any folder is created.
    EXPECT_FALSE(QFileInfo::exists(places.aerialsRoot()));

    // Even a file with a valid UUID stem inside the video folder is not reactivated: the result
    // succeeds with an empty optional and no tools run.
    const QString inFolder =
        clip(places.aerialVideoFolder() + "/" +
             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mov");
    const auto reactivated = manager->reactivateAerialNow(inFolder);
    ASSERT_TRUE(reactivated);
    EXPECT_FALSE(reactivated.value());
    EXPECT_TRUE(tp.tools.calls().isEmpty());
}

TEST_F(LiveWallpaperManagerTest, missingFileFails) {
    const auto result = manager->setLiveLockScreenNow(tp.paths.homeDirectory() + "/gone.mov", {});
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(LiveWallpaperError::fileMissing));
    EXPECT_EQ(result.error().localizedDescription(),
              "The selected video could not be found on disk.");
}

TEST_F(LiveWallpaperManagerTest, videoAlreadyInTheAgentsFolderIsActivatedUnderItsStem) {
    const QString stem = "5B7F0C1E-1111-4222-8333-944455566677";
    const QString path = clip(places.aerialVideoFolder() + "/" + stem + ".mov");
    // The path as the user might pass it, with a "." component.
    const auto result = manager->setLiveLockScreenNow(
        places.aerialVideoFolder() + "/./" + stem + ".mov", std::nullopt);
    ASSERT_TRUE(result);
    // The returned path is the normalized one, without the "./" component.
    EXPECT_EQ(result.value(), path);
    EXPECT_EQ(activeAsset(), stem);
    EXPECT_EQ(killalls(), killallOrder);
    // The video is not copied, and no manifest or registry entry is made, since it already lives
    // in the agent's folder.
    EXPECT_EQ(fileNames(places.aerialVideoFolder()), QStringList{stem + ".mov"});
    EXPECT_FALSE(QFileInfo::exists(places.aerialManifestPath()));
    EXPECT_FALSE(tp.defaults.dictionary(registryKey));
    drainMainThread();
    // No transcode is queued for such a video.
    EXPECT_EQ(transcoder.runs, 0);
}

TEST_F(LiveWallpaperManagerTest, idleAssetVideoIsCopiedOnceUnderItsUuidStem) {
    // Files under this system folder take a separate route: they are copied under their own stem,
    // upper-cased, with no manifest or registry entry.
    const QString idle = tp.paths.system("/Library/Application Support/com.apple.idleassetsd");
    const QString source =
        clip(idle + "/Customer/4KSDR240FPS/9f1b8e2a-0c3d-4e5f-a6b7-c8d9e0f1a2b3.mov");
    const QString expected =
        places.aerialVideoFolder() + "/9F1B8E2A-0C3D-4E5F-A6B7-C8D9E0F1A2B3.mov";

    const auto first = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value(), expected);
    EXPECT_EQ(readAll(expected), readAll(source));
    EXPECT_EQ(activeAsset(), "9F1B8E2A-0C3D-4E5F-A6B7-C8D9E0F1A2B3");

    // The copy is overwritten so that a second copy would show up as different bytes.
    writeFile(expected, "the existing copy");
    const auto second = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), expected);
    EXPECT_EQ(readAll(expected), "the existing copy"); // not copied again
    // Both calls restart the agents, so two full killall sequences are expected.
    EXPECT_EQ(killalls(), killallOrder + killallOrder);
    EXPECT_FALSE(QFileInfo::exists(places.aerialManifestPath()));
    EXPECT_FALSE(tp.defaults.dictionary(registryKey));
    drainMainThread();
    EXPECT_EQ(transcoder.runs, 0);
}

TEST_F(LiveWallpaperManagerTest, idleAssetVideoWithoutUuidStemGetsAFreshID) {
    const QString source =
        clip(tp.paths.system("/Library/Application Support/com.apple.idleassetsd") + "/Beach.mov");
    const auto result = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(result);
    const QString id = QFileInfo(result.value()).completeBaseName();
    EXPECT_TRUE(isUpperUuid(id)) << qPrintable(id);
    EXPECT_EQ(QFileInfo(result.value()).absolutePath(), places.aerialVideoFolder());
    EXPECT_EQ(activeAsset(), id);
}

TEST_F(LiveWallpaperManagerTest, registersAUsersVideo) {
    const QString source = userClip();
    // The gate holds the transcode, so the checks below see the plain copy before it is replaced.
    transcoder.gate.acquire(1000); // hold the background re-encode until the copy is checked
    const auto result = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(result);
    const QString id = QFileInfo(result.value()).completeBaseName();
    EXPECT_TRUE(isUpperUuid(id));
    EXPECT_EQ(result.value(), places.aerialVideoFolder() + "/" + id + ".mov");
    EXPECT_EQ(readAll(result.value()), readAll(source));

    const QImage thumbnail(places.aerialThumbnailFolder() + "/" + id + ".png", "PNG");
    // In this test and the tall one the longer side comes out at 640 with the aspect kept: 960 ×
    // 540 gives 640 × 360, and 360 × 640 stays as it is.
    EXPECT_EQ(thumbnail.size(), QSize(640, 360));

    const QJsonArray assets = manifest().value("assets").toArray();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.at(0).toObject().value("id"), id);
    EXPECT_EQ(assets.at(0).toObject().value("localizedNameKey"), id); // no name: the copy's stem
    EXPECT_EQ(QUrl(assets.at(0).toObject().value("url-4K-SDR-240FPS").toString()).toLocalFile(),
              result.value());

    const StringDictionary registry = tp.defaults.dictionary(registryKey).value();
    ASSERT_EQ(registry.keys(), QStringList{source});
    // The registry entry begins with the ID and the source's size. Its name is the source's base
    // name, even though the manifest used the copy's stem.
    EXPECT_TRUE(registry.value(source).startsWith(id + "|" +
                                                  QString::number(QFileInfo(source).size()) + "|"));
    EXPECT_TRUE(registry.value(source).endsWith("|My Clip"));
    EXPECT_EQ(activeAsset(), id);
    EXPECT_EQ(killalls(), killallOrder);

    transcoder.gate.release(1000);
    drainMainThread();
    EXPECT_EQ(transcoder.runs, 1);
    EXPECT_EQ(readAll(result.value()), "transcoded:" + source.toUtf8()); // from the user's file
}

TEST_F(LiveWallpaperManagerTest, tallVideoThumbnailKeepsItsAspect) {
    const QString source = clip(tp.paths.homeDirectory() + "/Movies/tall.mov", "tall.mov");
    const auto result = manager->setLiveLockScreenNow(source, QStringLiteral("Tall"));
    ASSERT_TRUE(result);
    const QString id = QFileInfo(result.value()).completeBaseName();
    EXPECT_EQ(QImage(places.aerialThumbnailFolder() + "/" + id + ".png").size(), QSize(360, 640));
    EXPECT_EQ(manifest().value("assets").toArray().at(0).toObject().value("localizedNameKey"),
              "Tall");
}

// thumbnailFor always returns the expected path. The file is created only when missing, and never
// from a video that cannot be read.
TEST_F(LiveWallpaperManagerTest, thumbnailIsMadeOnlyWhenMissingAndNeverFromADamagedVideo) {
    const AerialThumbnails thumbnails(places);
    const QString good = userClip();
    const QString damaged = tp.paths.homeDirectory() + "/Movies/damaged.mov";
    writeFile(damaged, QByteArray(4096, 'x'));
    const struct {
        const char* id;
        bool existing;
        bool damagedVideo;
        QSize expected; // of the PNG afterwards; 0 × 0: no file
    } cases[] = {
        {"ID-MISSING", false, false, {640, 360}},
        {"ID-KEPT", true, false, {2, 2}},
        {"ID-DAMAGED", false, true, {0, 0}},
    };
    for (const auto& c : cases) {
        // A deliberately tiny 2 × 2 thumbnail must survive untouched, which shows existing files
        // are not regenerated.
        if (c.existing) {
            QDir().mkpath(places.aerialThumbnailFolder());
            ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(places.aerialThumbnail(c.id)));
        }
        const QString path = thumbnails.thumbnailFor(c.id, c.damagedVideo ? damaged : good);
        EXPECT_EQ(path, places.aerialThumbnailFolder() + "/" + c.id + ".png");
        EXPECT_EQ(QImage(path).size(), c.expected) << c.id;
        EXPECT_EQ(QFileInfo::exists(path), !c.expected.isEmpty()) << c.id;
    }
}

TEST_F(LiveWallpaperManagerTest, sameUnchangedFileTwiceIsOneRegistration) {
    const QString source = userClip();
    const auto first = manager->setLiveLockScreenNow(source, std::nullopt);
    // The first upgrade finishes before the second call, so that call finds the copy already
    // transcoded.
    drainMainThread();
    const auto second = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // The same unchanged source yields the same copy, with one video file, one manifest asset and
    // one registry entry.
    EXPECT_EQ(first.value(), second.value());
    EXPECT_EQ(fileNames(places.aerialVideoFolder()).size(), 1);
    EXPECT_EQ(manifest().value("assets").toArray().size(), 1);
    EXPECT_EQ(tp.defaults.dictionary(registryKey)->size(), 1);
    EXPECT_EQ(activeAsset(), QFileInfo(first.value()).completeBaseName());
    drainMainThread();
    EXPECT_EQ(transcoder.runs, 1); // the second call finds the copy already transcoded
}

TEST_F(LiveWallpaperManagerTest, changedFileMakesANewRegistration) {
    const QString source = userClip();
    const auto first = manager->setLiveLockScreenNow(source, std::nullopt);
    drainMainThread();
    {
        // Appending bytes changes the size, so the next call cannot reuse the old registration.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more bytes");
    }
    const auto second = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(second);
    // A new copy is made while the old one stays on disk. The manifest still lists one asset and
    // the registry one entry, keyed by the same source path.
    EXPECT_NE(first.value(), second.value());
    EXPECT_TRUE(QFileInfo::exists(first.value())); // the old copy stays
    EXPECT_EQ(manifest().value("assets").toArray().size(), 1);
    EXPECT_EQ(tp.defaults.dictionary(registryKey)->size(), 1);
}

TEST_F(LiveWallpaperManagerTest, unplayableVideoLeavesNothingBehind) {
    const QString source = tp.paths.homeDirectory() + "/Movies/fake.mov";
    // 4096 bytes of 'x' is not a video. The call fails as unplayable before anything is written or
    // any tool runs.
    writeFile(source, QByteArray(4096, 'x'));
    const auto result = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(LiveWallpaperError::unplayable));
    EXPECT_TRUE(fileNames(places.aerialVideoFolder()).isEmpty());
    EXPECT_TRUE(fileNames(places.aerialThumbnailFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(places.aerialManifestPath()));
    EXPECT_FALSE(QFileInfo::exists(places.storePath()));
    EXPECT_FALSE(tp.defaults.dictionary(registryKey));
    EXPECT_TRUE(tp.tools.calls().isEmpty());
}

TEST_F(LiveWallpaperManagerTest, audioOnlyFileIsUnplayable) {
    const QString source = tp.paths.homeDirectory() + "/Movies/tone.mov";
    QDir().mkpath(QFileInfo(source).absolutePath());
    // A file with sound but no video track is also refused as unplayable.
    ASSERT_TRUE(test::TestMovie::write(source, {.pattern = test::TestMovie::Pattern::toneOnly}));
    const auto result = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(LiveWallpaperError::unplayable));
}

TEST_F(LiveWallpaperManagerTest, upgradeReactivatesOnlyTheCurrentUnpausedChoice) {
    const struct {
        bool paused;
        bool current;
        bool expectActivation;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        // Each case gets its own platform, so write counts and tool calls start from zero.
        TestPlatform platform;
        CatalogFolders cat{platform.paths};
        FakeTranscoder fake;
        FakeSwitcherAccess access;
        const AerialFolders liveFolders{cat.aerialsDirectory(), cat.appleAerialVideosDirectory()};
        LiveWallpaperManager live(platform.platform, liveFolders, fake.functions());
        const AerialPlaces livePlaces(platform.paths, liveFolders);
        const AerialRegistry liveRegistry(platform.defaults, livePlaces);
        live.setSwitcher(&access);
        const QString source = platform.paths.homeDirectory() + "/clip.mp4";
        QFile::copy(madeClip("wide.mp4"), source);
        const auto registered = live.setLiveLockScreenNow(source, QStringLiteral("Name|with|bars"));
        ASSERT_TRUE(registered);
        access.paused = c.paused;
        access.savedVideo = QUrl::fromLocalFile(c.current ? registered.value() : source);
        // The store file is removed, so its reappearance shows that the upgrade activated the
        // video again.
        QFile::remove(livePlaces.storePath());
        // After the upgrade, the registry is written a second time but must hold exactly these
        // contents again, name with bars included.
        const StringDictionary before = platform.defaults.dictionary(registryKey).value();
        const int toolCalls = platform.tools.calls().size();

        live.waitForUpgrades();
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(readAll(registered.value()), "transcoded:" + source.toUtf8());
        EXPECT_EQ(platform.defaults.writeCount(registryKey), 2); // refreshed after the upgrade
        EXPECT_EQ(platform.defaults.dictionary(registryKey), before);
        EXPECT_EQ(liveRegistry.registeredName(QFileInfo(registered.value()).completeBaseName()),
                  "Name|with|bars");
        EXPECT_EQ(QFileInfo::exists(livePlaces.storePath()), c.expectActivation);
        // A reactivation means five more tool calls and one catch-up sweep; otherwise there are
        // none.
        EXPECT_EQ(platform.tools.calls().size() - toolCalls, c.expectActivation ? 5 : 0);
        EXPECT_EQ(access.catchUpSweeps, c.expectActivation ? 1 : 0);
    }
}

TEST_F(LiveWallpaperManagerTest, failedUpgradeIsLoggedAndLeavesTheCopy) {
    // With fail set, the fake transcoder reports an error and the message below ends with its
    // text.
    transcoder.fail = true;
    const QString source = userClip();
    const auto result = manager->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(result);
    drainMainThread();
    const QString id = QFileInfo(result.value()).completeBaseName();
    EXPECT_EQ(readAll(result.value()), readAll(source));
    EXPECT_EQ(fileNames(places.aerialVideoFolder()), QStringList{id + ".mov"}); // no hidden output
    EXPECT_TRUE(capturedLog.contains("Plindo: background transcode of " + source + " for aerial " +
                                     id +
                                     " failed; the untranscoded copy stays active and may pause "
                                     "after the first unlock: encoder exploded"))
        << qPrintable(capturedLog.join('\n'));
}

TEST_F(LiveWallpaperManagerTest, destroyingTheManagerCancelsTheUpgrade) {
    std::atomic_bool sawCancel{false};
    QSemaphore started;
    // The transcode writes partial output, signals that it started, and polls the cancel flag
    // every millisecond. Once the flag is set it deletes the output and returns an error. The
    // second callable returns false for any path.
    LiveWallpaperManager::Transcoder cancellable{
        [&](const QString&, const QString& output, const std::atomic_bool* cancel) {
            writeFile(output, "partial");
            started.release();
            while (!cancel->load())
                QThread::msleep(1);
            sawCancel = true;
            QFile::remove(output);
            return Result<void>(Error::platform("cancelled"));
        },
        [](const QString&) { return false; }};
    auto live = std::make_unique<LiveWallpaperManager>(tp.platform, folders(), cancellable);
    const QString source = userClip();
    const auto result = live->setLiveLockScreenNow(source, std::nullopt);
    ASSERT_TRUE(result);
    // Waits up to ten seconds for the transcode to be running before the manager is destroyed.
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    live.reset();
    // This is checked right after reset, so destroying the manager must both set the cancel flag
    // and wait for the worker to finish.
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(readAll(result.value()), readAll(source));
    // The copy keeps the source's bytes, and the partial output is gone, leaving one file in the
    // folder.
    EXPECT_EQ(fileNames(QFileInfo(result.value()).absolutePath()).size(), 1);
}

TEST_F(LiveWallpaperManagerTest, reactivation) {
    const QString source = userClip();
    const auto registered = manager->setLiveLockScreenNow(source, QStringLiteral("Holiday"));
    ASSERT_TRUE(registered);
    drainMainThread();
    const QString id = QFileInfo(registered.value()).completeBaseName();

    // A present copy whose manifest entry the agent dropped: put back under the registered name.
    QFile::remove(places.aerialManifestPath());
    // The copy still exists, so the same path comes back and the manifest entry is restored under
    // "Holiday".
    const auto again = manager->reactivateAerialNow(registered.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), registered.value());
    EXPECT_TRUE(manifestFile.manifestContainsAsset(id));
    EXPECT_EQ(manifest().value("assets").toArray().at(0).toObject().value("localizedNameKey"),
              "Holiday");
    EXPECT_EQ(activeAsset(), id);

    // A missing copy with its source still on disk: a fresh registration.
    QFile::remove(registered.value());
    const auto rebuilt = manager->reactivateAerialNow(registered.value());
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(rebuilt.value());
    // The copy is rebuilt from the registered source under a new ID, and that new asset is
    // activated.
    EXPECT_NE(*rebuilt.value(), registered.value());
    EXPECT_TRUE(QFileInfo::exists(*rebuilt.value()));
    EXPECT_EQ(activeAsset(), QFileInfo(*rebuilt.value()).completeBaseName());
    drainMainThread(); // the new registration's upgrade replaces the copy in the background

    // Not a UUID stem, or outside the agent's folder: nothing.
    const QString odd = clip(places.aerialVideoFolder() + "/not-a-uuid.mov");
    // An empty optional is returned both for a stem that is not a UUID and for a path outside the
    // video folder.
    EXPECT_FALSE(manager->reactivateAerialNow(odd).value());
    EXPECT_FALSE(manager->reactivateAerialNow(source).value());

    // A missing copy without a source: nothing.
    QFile::remove(*rebuilt.value());
    QFile::remove(source);
    // With neither the copy nor its source on disk, there is nothing to rebuild from.
    EXPECT_FALSE(manager->reactivateAerialNow(*rebuilt.value()).value());
}

TEST_F(LiveWallpaperManagerTest, coroutinesRunOnThePoolAndReturnURLs) {
    const QString source = userClip();
    // The coroutine forms take and return file URLs. await gives an empty optional if no result
    // arrives, then a Result, and for reactivation an inner optional.
    const std::optional<Result<QUrl>> result =
        test::await(manager->setLiveLockScreen(QUrl::fromLocalFile(source), std::nullopt));
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    EXPECT_TRUE(result->value().isLocalFile());
    const std::optional<Result<std::optional<QUrl>>> again =
        test::await(manager->reactivateAerial(result->value()));
    ASSERT_TRUE(again && *again && again->value());
    // Reactivating the copy just registered returns the same URL.
    EXPECT_EQ(*again->value(), result->value());
}

} // namespace
} // namespace plindo
