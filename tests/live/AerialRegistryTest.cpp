/*
 * Tests AerialRegistry, which keeps one encoded AerialRegistryEntry per source path in a defaults
 * dictionary under registryKey. It answers whether a source is already registered, what name an
 * asset has, and which source could rebuild an asset. The fixture adds a "Downloaded Aerials"
 * folder under the fake home as the fallback place for downloads. Helpers write placeholder clips,
 * register a source together with an installed copy, and set a file's modification time. The tests
 * cover the one-second time tolerance, the checks a lookup needs, replacing a malformed registry,
 * fallbacks for unreadable sources and concurrent writers.
 */
#include "live/AerialRegistry.h"

#include "live/AerialPlaces.h"
#include "support/Fakes.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using test::writeFile;

const QString registryKey = QString::fromLatin1(AerialRegistry::registryKey);

class AerialRegistryTest : public ::testing::Test {
protected:
    // A source video the user chose (its bytes do not matter here), made afresh.
    QString userClip() {
        const QString path = tp.paths.homeDirectory() + "/Movies/My Clip.mp4";
        // The file is removed first, so every call creates it anew.
        QFile::remove(path);
        writeFile(path, "the user's movie");
        return path;
    }
    // An installed copy or a download (its bytes do not matter here).
    QString clip(const QString& path) {
        writeFile(path, "a movie");
        return path;
    }
    // A registered source with an installed copy; returns the source's path.
    QString registered(const QString& id, const QString& name) {
        const QString source = userClip();
        clip(places.aerialVideoFolder() + "/" + id + ".mov");
        // The registration records the source's current size and time, so later changes to the
        // source are measured against this moment.
        registry.rememberRegistration(source, id, name);
        return source;
    }
    // Sets the modification time in UTC milliseconds. A failed ASSERT here only leaves this
    // helper, not the test.
    void touch(const QString& path, qint64 msSinceEpoch) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC),
                                     QFileDevice::FileModificationTime));
    }

    test::TestPlatform tp;
    const QString downloadedAerials = tp.paths.homeDirectory() + "/Downloaded Aerials";
    // The second extra folder is left empty; only the downloads folder is used.
    const AerialPlaces places{tp.paths, {downloadedAerials, QString()}};
    AerialRegistry registry{tp.defaults, places};
};

TEST_F(AerialRegistryTest, modificationTimeWithinOneSecondCountsAsUnchanged) {
    const struct {
        qint64 shiftMs;
        bool reused;
    } cases[] = {{0, true},     {900, true},    {-900, true},
                 {1000, false}, {-1000, false}, {5000, false}};
    for (const auto& c : cases) {
        const QString source = userClip();
        // 1'700'000'000'250 ms is 1700000000.25 s, the value the registry should store.
        touch(source, 1'700'000'000'250);
        clip(places.aerialVideoFolder() + "/ID-1.mov");
        registry.rememberRegistration(source, "ID-1", QStringLiteral("n"));
        touch(source, 1'700'000'000'250 + c.shiftMs);
        EXPECT_EQ(registry.registeredRegistration(source).has_value(), c.reused) << c.shiftMs;
    }
    // Field 2 of the stored entry is the time. Every iteration registers at ...250 ms, so the
    // entry left by the last one reads 1700000000.25.
    EXPECT_EQ(tp.defaults.dictionary(registryKey)->value(userClip()).section('|', 2, 2),
              "1700000000.25");
}

TEST_F(AerialRegistryTest, registrationNeedsSizeNameAndCopy) {
    const QString source = registered("ID-1", "Name|with|bars");
    const std::optional<RegisteredAerial> found = registry.registeredRegistration(source);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->assetID, "ID-1");
    EXPECT_EQ(found->name, "Name|with|bars");
    EXPECT_EQ(found->videoPath, places.aerialVideoFolder() + "/ID-1.mov");

    // An empty name leaves only three pieces after split, so the entry no longer decodes and both
    // lookups miss.
    registry.rememberRegistration(source, "ID-1", QStringLiteral("")); // empty name: 3 pieces
    EXPECT_FALSE(registry.registeredRegistration(source));
    EXPECT_FALSE(registry.registeredName("ID-1"));

    registry.rememberRegistration(source, "ID-1", QStringLiteral("ok"));
    // Without the installed copy, the source no longer counts as registered even though its entry
    // is intact.
    QFile::remove(places.aerialVideoFolder() + "/ID-1.mov");
    EXPECT_FALSE(registry.registeredRegistration(source));

    StringDictionary stored;
    // The size matches the file, but the time field "abc" is not a number, so the lookup fails.
    stored.insert(source, QStringLiteral("ID-1|%1|abc|n").arg(QFileInfo(source).size()));
    tp.defaults.setDictionary(registryKey, stored);
    EXPECT_FALSE(registry.registeredRegistration(source));
}

TEST_F(AerialRegistryTest, registryOfTheWrongShapeIsReplaced) {
    // A plain string under the key makes lookups miss, and the next remember replaces it with a
    // real dictionary.
    tp.defaults.setRaw(registryKey, QStringLiteral("not a dictionary"));
    const QString source = userClip();
    EXPECT_FALSE(registry.registeredRegistration(source));
    EXPECT_FALSE(registry.recoverableSource("ID-1"));
    registry.rememberRegistration(source, "ID-1", std::nullopt);
    // With no name given, the source's base name "My Clip" is stored.
    EXPECT_EQ(registry.registeredName("ID-1"), "My Clip");
}

TEST_F(AerialRegistryTest, unreadableSourceIsRecordedWithFallbacks) {
    registry.rememberRegistration("/nowhere/x.mov", "ID-9", std::nullopt);
    // A source that cannot be read is still recorded, with -1 for the size, -1.0 for the time, and
    // its base name "x".
    EXPECT_EQ(tp.defaults.dictionary(registryKey)->value("/nowhere/x.mov"), "ID-9|-1|-1.0|x");
}

TEST_F(AerialRegistryTest, recoverableSourceFallsBackToDownloadedAerials) {
    const QString source = registered("ID-1", "n");
    // While the source exists it is the way to rebuild ID-1. Once it is gone, nothing is found
    // until a download named ID-1.mov appears in the downloads folder.
    EXPECT_EQ(registry.recoverableSource("ID-1"), source);
    QFile::remove(source);
    EXPECT_FALSE(registry.recoverableSource("ID-1"));
    const QString downloaded = clip(downloadedAerials + "/ID-1.mov");
    EXPECT_EQ(registry.recoverableSource("ID-1"), downloaded);
}

TEST_F(AerialRegistryTest, overlappingRegistryWritersKeepEachOthersEntries) {
    // Eight threads each write 40 distinct paths, 320 entries in total. All must survive, so no
    // writer's read-modify-write may drop another's entry.
    constexpr int threads = 8, perThread = 40;
    QList<QFuture<void>> writers;
    for (int t = 0; t < threads; ++t) {
        writers << QtConcurrent::run([this, t] {
            for (int i = 0; i < perThread; ++i)
                registry.rememberRegistration(QStringLiteral("/nowhere/%1-%2.mov").arg(t).arg(i),
                                              QStringLiteral("ID-%1-%2").arg(t).arg(i),
                                              std::nullopt);
        });
    }
    for (QFuture<void>& writer : writers)
        writer.waitForFinished();
    EXPECT_EQ(tp.defaults.dictionary(registryKey).value().size(), threads * perThread);
}

} // namespace
} // namespace plindo
