/*
 * Checks how InstanceAddress::locate picks the socket and lock paths from a runtime folder, a host
 * root and a temp base. A private, absolute runtime folder is used as it stands. Any other runtime
 * folder sends both paths to a "plindo-<euid>" folder under the temp base, which must end up with
 * mode 0700. That fallback is refused when others can enter it or when a link stands in its place.
 * The fixture builds every folder inside a QTemporaryDir with a chosen mode, so each case starts
 * from a known tree.
 */
#include "app/InstanceAddress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo {
namespace {

class InstanceAddressTest : public ::testing::Test {
protected:
    // mkpath's mode depends on the umask, so chmod then sets the exact mode each case needs. The
    // chmod result is not checked.
    QString makeDir(const QString& name, mode_t mode) {
        const QString path = temp.path() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(path));
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    // This is the fallback locate is expected to use: the temp base passed as its third argument,
    // plus "plindo-" and the effective user id. For uid 501 that gives <temp>/plindo-501.
    QString fallback() const { return temp.path() + "/plindo-" + QString::number(::geteuid()); }

    QTemporaryDir temp;
};

TEST_F(InstanceAddressTest, UsesAPrivateRuntimeFolder) {
    const QString runtime = makeDir("run", 0700);
    const auto address = InstanceAddress::locate(runtime, {}, temp.path());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->socketPath(), runtime + "/plindo.socket");
    EXPECT_EQ(address->lockPath(), runtime + "/plindo.lock");
}

TEST_F(InstanceAddressTest, FallsBackToAPrivateFolderOfItsOwn) {
    // Each value is refused as a runtime folder: empty, open to others (0755), and relative. The
    // first pass creates the fallback and later passes reuse it, so its mode is checked again each
    // time.
    for (const QString& runtime : {QString(), makeDir("open", 0755), QString("relative/run")}) {
        const auto address = InstanceAddress::locate(runtime, {}, temp.path());
        ASSERT_TRUE(address) << runtime.toStdString();
        EXPECT_EQ(address->socketPath(), fallback() + "/plindo.socket");
        struct stat info {};
        // lstat does not follow a link, so the mode read belongs to the fallback entry itself.
        // Masking with 0777 keeps only the permission bits.
        ASSERT_EQ(::lstat(QFile::encodeName(fallback()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(InstanceAddressTest, RefusesAFallbackFolderOthersCanEnter) {
    // The fallback already exists with mode 0777, so locate meets a folder it did not make that
    // others can enter.
    makeDir(QFileInfo(fallback()).fileName(), 0777);
    EXPECT_FALSE(InstanceAddress::locate({}, {}, temp.path()));
}

TEST_F(InstanceAddressTest, RefusesALinkInPlaceOfTheFallbackFolder) {
    const QString elsewhere = makeDir("elsewhere", 0700);
    // The link's target is private (0700), yet locate still fails, so the check applies to the
    // entry at the fallback path and not to what it points to.
    ASSERT_TRUE(QFile::link(elsewhere, fallback()));
    EXPECT_FALSE(InstanceAddress::locate({}, {}, temp.path()));
}

TEST_F(InstanceAddressTest, EachHostRootHasItsOwnSocket) {
    const QString runtime = makeDir("run", 0700);
    auto socketFor = [&](const QString& root) {
        const auto address = InstanceAddress::locate(runtime, root, temp.path());
        EXPECT_TRUE(address);
        return address ? address->socketPath() : QString();
    };
    const QString a = socketFor("/tmp/root-a");
    EXPECT_NE(a, socketFor("/tmp/root-b"));
    EXPECT_NE(a, socketFor({}));
    // "/tmp/./root-a/" gives the same socket as "/tmp/root-a", so the root is normalised before it
    // shapes the name. An empty root gives a name of its own.
    EXPECT_EQ(a, socketFor("/tmp/./root-a/"));
    EXPECT_TRUE(a.startsWith(runtime + "/plindo-"));
    // A Unix socket address holds only about a hundred bytes, so the root cannot be spelled out in
    // full inside the name.
    EXPECT_LT(a.size(), 100); // a local socket's path is short
}

} // namespace
} // namespace plindo
