/*
 * Tests a preferences store that keeps its keys in a binary property list on disk, one fixed file
 * under a fresh temporary folder per test. The fixture gives the file's path, writes raw bytes
 * there and lists the folder, so each test can set up a file and then inspect what the store left
 * behind. The tests check that values written by one instance are read back by a new one, that
 * keys of unsupported types read as nothing but survive rewrites, and that a corrupt file is moved
 * aside while the store starts empty. They also check that concurrent writers lose no keys, and
 * that the store and a `defaults` command run through HostRootFixture see each other's changes.
 * Checks that need plistutil are skipped when it is not installed.
 */
#include "platform/qt/PlistUserDefaults.h"

#include "support/HostRootFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace plindo;
using namespace plindo::qt;
using namespace plindo::test;

namespace {

// Each test gets its own QTemporaryDir, which is deleted with the fixture, so files never carry
// over from one test to the next.
class HostUserDefaultsTest : public ::testing::Test {
protected:
    // Every store in these tests opens this same path, so an instance created later reads whatever
    // an earlier one saved.
    QString file() const { return dir.path() + "/Library/Preferences/com.plindo.Plindo.plist"; }
    void writeFile(const QByteArray& bytes) const {
        // QFile::open does not create missing folders, and the corrupt-file test deletes this
        // folder before each case, so it has to be made again here.
        QDir().mkpath(dir.path() + "/Library/Preferences");
        QFile f(file());
        // A fatal assertion inside a helper returns only from the helper, so a failed open does
        // not stop the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Hidden is included so that files whose names begin with a dot are listed too.
    QStringList preferencesFolder() const {
        return QDir(dir.path() + "/Library/Preferences").entryList(QDir::Files | QDir::Hidden);
    }
    QTemporaryDir dir;
};

// Only Text holds a string here: Number is an integer, Mixed is a dictionary holding an integer,
// and List is an array. Because it is XML, which the store does not read, it is converted before
// one test and used as a bad file in another.
const QByteArray xmlWithOtherTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>Number</key><integer>42</integer>
<key>Mixed</key><dict><key>a</key><string>x</string><key>b</key><integer>1</integer></dict>
<key>List</key><array><string>one</string></array>
<key>Text</key><string>hello</string>
</dict></plist>)";

// A binary property list whose key holds a NUL, {"a\0b": "x"}: libplist aborts on such keys.
const QByteArray keyWithNul = QByteArray::fromHex("62706c6973743030"
                                                  "d10102"
                                                  "53610062"
                                                  "5178"
                                                  "080b0f"
                                                  "000000000000"
                                                  "0101"
                                                  "0000000000000003"
                                                  "0000000000000000"
                                                  "0000000000000011");
} // namespace

// The writes happen in an inner scope, so the first instance is destroyed before a fresh one reads
// the file back.
TEST_F(HostUserDefaultsTest, RoundTripsEachTypeThroughTheFile) {
    // One path contains non-ASCII letters, so the check also covers text encoding through the
    // file.
    const StringDictionary registry{{"A1B2", "/path/one.mov"}, {"C3D4", "ünïcode path"}};
    {
        PlistUserDefaults d(file());
        d.setString("PlindoDesktopImagePath", "/Users/plindo/Pictures/a b.png");
        d.setBool("PlindoPaused", true);
        d.setBool("PlindoHideDockIcon", false);
        d.setDictionary("PlindoLiveAerialRegistry", registry);
        d.setString("Gone", "x");
        d.remove("Gone");
        // The last write here is the remove, so this also confirms that removing a key counts as a
        // successful write.
        EXPECT_TRUE(d.lastWriteSucceeded());
    }
    PlistUserDefaults fresh(file());
    EXPECT_EQ(fresh.string("PlindoDesktopImagePath"), "/Users/plindo/Pictures/a b.png");
    EXPECT_EQ(fresh.boolean("PlindoPaused"), true);
    EXPECT_EQ(fresh.boolean("PlindoHideDockIcon"), false);
    EXPECT_EQ(fresh.dictionary("PlindoLiveAerialRegistry"), registry);
    EXPECT_EQ(fresh.string("Gone"), std::nullopt);
    EXPECT_EQ(fresh.string("Never"), std::nullopt);
    // Only the domain file (and the writers' lock) remain: no temporary files are left behind.
    for (const QString& name : preferencesFolder())
        EXPECT_TRUE(name == "com.plindo.Plindo.plist" || name == "com.plindo.Plindo.plist.lock")
            << name.toStdString();
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The store must write the binary form, since that is the only form it reads back.
    EXPECT_TRUE(f.read(8).startsWith("bplist00"));
}

// Values of other types must read as nothing through the typed getters, and writing a different
// key must leave them in the file unchanged.
TEST_F(HostUserDefaultsTest, WrongTypedValuesReadAsNothingAndSurviveRewrites) {
    // The store reads binary property lists only; plistutil makes one with other value types.
    const QString plistutil = QStandardPaths::findExecutable("plistutil");
    if (plistutil.isEmpty())
        GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    writeFile(xmlWithOtherTypes);
    // QFile::rename does not replace an existing file, so the XML original is removed before the
    // converted copy takes its name.
    ASSERT_EQ(HostRootFixture::run(plistutil, {"-i", file(), "-o", file() + ".bin"}).status, 0);
    ASSERT_TRUE(QFile::remove(file()) && QFile::rename(file() + ".bin", file()));
    PlistUserDefaults d(file());
    // For each key, says whether the string, boolean and dictionary getters should return a value.
    struct Case {
        const char* key;
        bool string, boolean, dictionary;
    };
    // Mixed is a dictionary, but one of its values is an integer, so dictionary() still gives
    // nothing for it.
    for (const Case& c : {Case{"Number", false, false, false}, Case{"Mixed", false, false, false},
                          Case{"List", false, false, false}, Case{"Text", true, false, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.string(c.key).has_value(), c.string);
        EXPECT_EQ(d.boolean(c.key).has_value(), c.boolean);
        EXPECT_EQ(d.dictionary(c.key).has_value(), c.dictionary);
    }
    // This write saves the whole file again, so values() on a new instance shows whether the
    // foreign entries kept their types.
    d.setBool("PlindoPaused", true);
    const QVariantMap after = PlistUserDefaults(file()).values();
    EXPECT_EQ(after.value("Number").toLongLong(), 42);
    EXPECT_EQ(after.value("Mixed").toMap().value("b").toLongLong(), 1);
    EXPECT_EQ(after.value("List").toList().value(0).toString(), "one");
    EXPECT_EQ(after.value("Text").toString(), "hello");
    EXPECT_EQ(after.value("PlindoPaused").toBool(), true);
}

// Covers binary data with a bad body, plain text, XML with an array at the top, XML with other
// types, the bare header, an empty file and a key holding a NUL.
TEST_F(HostUserDefaultsTest, CorruptOrForeignFileIsKeptAsideAndTheStoreStartsEmpty) {
    for (const QByteArray& bad :
         {QByteArray("bplist00\x01\x02garbage"), QByteArray("not a plist at all"),
          QByteArray(R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)"),
          xmlWithOtherTypes, QByteArray("bplist00"), QByteArray(), keyWithNul}) {
        SCOPED_TRACE(bad.toStdString());
        // Clears the previous case's moved-aside file, so that exactly one ".corrupt-" name is
        // found for this case.
        QDir(dir.path() + "/Library/Preferences").removeRecursively();
        writeFile(bad);
        PlistUserDefaults d(file());
        EXPECT_EQ(d.string("PlindoDesktopImagePath"), std::nullopt);
        EXPECT_TRUE(d.values().isEmpty());
        const QStringList aside = preferencesFolder().filter(".corrupt-");
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.path() + "/Library/Preferences/" + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The file is set aside byte for byte, not rewritten.
        EXPECT_EQ(kept.readAll(), bad);

        // After setting the bad file aside, the store must still be able to create a readable file
        // in its place.
        d.setString("PlindoLoginImagePath", "/a.png");
        EXPECT_EQ(PlistUserDefaults(file()).string("PlindoLoginImagePath"), "/a.png");
    }
}

// Each thread writes 40 strings plus a dictionary for i = 0, 10, 20 and 30, four in all, so every
// key checked below came from exactly one thread.
TEST_F(HostUserDefaultsTest, ConcurrentWritersOfDifferentKeysLoseNothing) {
    constexpr int perThread = 40;
    // One store shared by two threads, and two stores on the same file (as two processes would be).
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared instance" : "two instances");
        // The file is removed so that the second pass does not read keys left by the first.
        QFile::remove(file());
        PlistUserDefaults first(file());
        PlistUserDefaults second(file());
        // If one writer's save replaced the file without the other writer's keys, the fresh read
        // below would find some of them missing.
        auto writer = [&](PlistUserDefaults& d, const QString& prefix) {
            for (int i = 0; i < perThread; ++i) {
                d.setString(prefix + QString::number(i), prefix);
                if (i % 10 == 0)
                    d.setDictionary(prefix + "Dict" + QString::number(i), {{"k", prefix}});
            }
        };
        std::thread a([&] { writer(first, "A"); });
        std::thread b([&] { writer(shared ? first : second, "B"); });
        a.join();
        b.join();
        PlistUserDefaults fresh(file());
        for (const QString prefix : {"A", "B"})
            for (int i = 0; i < perThread; ++i) {
                EXPECT_EQ(fresh.string(prefix + QString::number(i)), prefix);
                if (i % 10 == 0) {
                    EXPECT_EQ(fresh.dictionary(prefix + "Dict" + QString::number(i)),
                              (StringDictionary{{"k", prefix}}));
                }
            }
    }
}

// d is never reopened, so reading the values that the `defaults` command wrote proves the store
// picks up changes made to the file by another process.
TEST(HostUserDefaultsTool, AnotherProcessesWritesAreSeenAndTheFileIsARealPropertyList) {
    HostRootFixture host;
    PlistUserDefaults d(host.path("Users/plindo/Library/Preferences/com.plindo.Plindo.plist"));
    d.setString("PlindoDesktopImagePath", "/old.png");
    EXPECT_EQ(d.string("PlindoDesktopImagePath"), "/old.png");

    EXPECT_EQ(
        host.control({"defaults", "write", "PlindoDesktopImagePath", "-string", "/new.png"}).status,
        0);
    EXPECT_EQ(host.control({"defaults", "write", "PlindoPaused", "-bool", "true"}).status, 0);
    EXPECT_EQ(d.string("PlindoDesktopImagePath"), "/new.png");
    EXPECT_EQ(d.boolean("PlindoPaused"), true);

    d.setString("PlindoLoginImagePath", "/lock.png");
    EXPECT_EQ(host.control({"defaults", "read", "PlindoLoginImagePath"}).out, "/lock.png\n");
    // A boolean written with -bool true reads back as "1".
    EXPECT_EQ(host.control({"defaults", "read", "PlindoPaused"}).out, "1\n");
    EXPECT_EQ(host.control({"defaults", "delete", "PlindoPaused"}).status, 0);
    EXPECT_EQ(d.boolean("PlindoPaused"), std::nullopt);
    EXPECT_NE(host.control({"defaults", "read", "PlindoPaused"}).status, 0);
    // Deleting one key leaves the other keys untouched.
    EXPECT_EQ(d.string("PlindoDesktopImagePath"), "/new.png");

    const QString plistutil = QStandardPaths::findExecutable("plistutil");
    if (plistutil.isEmpty())
        GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    // With no -o, plistutil prints the XML form, which shows that both the store's key and the
    // other process's value are in one valid property list.
    const ProcessResult xml = HostRootFixture::run(plistutil, {"-i", d.filePath()});
    EXPECT_EQ(xml.status, 0);
    EXPECT_TRUE(xml.out.contains("<key>PlindoLoginImagePath</key>"));
    EXPECT_TRUE(xml.out.contains("<string>/new.png</string>"));
}

// The cases are: no verb, write without a type and value, an unsupported -int type, a boolean that
// is neither true nor false, an unknown verb, and delete without a key.
TEST(HostUserDefaultsTool, MalformedDefaultsCommandsPrintUsageAndExit2) {
    HostRootFixture host;
    for (const QStringList& args :
         {QStringList{"defaults"}, QStringList{"defaults", "write", "K"},
          QStringList{"defaults", "write", "K", "-int", "3"},
          QStringList{"defaults", "write", "K", "-bool", "maybe"},
          QStringList{"defaults", "frobnicate", "K"}, QStringList{"defaults", "delete"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = host.control(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("usage"));
    }
}
