// The stand-in "/usr/bin/ditto": run as the real binary through a link named "ditto", on archives
// built by the test.
#include "support/ZipBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using plindo::test::ZipBuilder;

namespace {

// Fixture that puts a link named "ditto" to the plindo-host binary in a temporary "bin" folder and
// runs that link as a child process, so the program path the binary is started with ends in
// "ditto". Each test unpacks into "outside/target".
class DittoTest : public ::testing::Test {
protected:
    // Needs PLINDO_BINARY_DIR to point at a build tree holding tools/plindo-host/plindo-host. A
    // failed ASSERT here is fatal in SetUp, so gtest does not run the test body.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString binary = qEnvironmentVariable("PLINDO_BINARY_DIR") +
                               QStringLiteral("/tools/plindo-host/plindo-host");
        ASSERT_TRUE(QFileInfo(binary).isExecutable())
            << "build plindo-host first: " << qPrintable(binary);
        ditto_ = dir_.filePath(QStringLiteral("bin/ditto"));
        // QFile::link makes only the link, so the "bin" folder has to exist first.
        QDir().mkpath(dir_.filePath(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::link(binary, ditto_));
        // The folder the archive is unpacked into sits inside "outside", so escapes are visible.
        outside_ = dir_.filePath(QStringLiteral("outside"));
        // The target itself is not created here. ditto has to make it, and RefusesEveryOtherForm
        // relies on it staying absent when ditto refuses.
        target_ = outside_ + QStringLiteral("/target");
        QDir().mkpath(outside_);
    }

    // status stays -1 for a crash, a timeout or an archive that could not be written, and errors
    // is then empty. So checks that expect exactly 0, 1 or 2 fail in those cases.
    struct Run {
        int status = -1;
        QByteArray errors;
    };
    Run ditto(const QStringList& arguments) {
        QProcess process;
        process.start(ditto_, arguments);
        // On a 60 s timeout the default Run is returned, and the QProcess destructor ends the
        // child when the function returns.
        if (!process.waitForFinished(60000))
            return {};
        // exitCode is only meaningful after a normal exit, so a child killed by a signal maps to
        // -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError()};
    }
    // Writes the built archive to the same a.zip in the temporary folder each time and calls the
    // one accepted form, "-x -k ARCHIVE DIRECTORY". a.zip sits beside "outside", so everything()
    // never lists it.
    Run unpack(const ZipBuilder& zip) {
        const QString archive = dir_.filePath(QStringLiteral("a.zip"));
        if (!zip.write(archive))
            return {};
        return ditto({QStringLiteral("-x"), QStringLiteral("-k"), archive, target_});
    }
    // Every path under "outside" (relative to it), links included, not followed.
    QStringList everything() const {
        QStringList found;
        // Hidden and System make dot files, broken links and fifos or devices count. Without
        // FollowSymlinks, a link is listed as itself and what it points at is not walked.
        QDirIterator it(outside_,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(outside_).relativeFilePath(it.next());
        // Sorted so a failure prints the paths in a stable order.
        found.sort();
        return found;
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        // A file that cannot be opened yields "<missing>", which differs from any expected
        // content, empty content included.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    QString ditto_;
    QString outside_;
    QString target_;
};

TEST_F(DittoTest, UnpacksFilesAndFoldersIntoTheTarget) {
    // One explicit folder entry, a file inside it, and a 100000-byte top-level file. Both files
    // are compared byte for byte.
    const Run run = unpack(ZipBuilder()
                               .directory(QStringLiteral("AssetData/"))
                               .file(QStringLiteral("AssetData/a.heic"), "heic bytes")
                               .file(QStringLiteral("top.png"), QByteArray(100000, 'p')));
    EXPECT_EQ(run.status, 0) << run.errors.constData();
    EXPECT_EQ(read(target_ + QStringLiteral("/AssetData/a.heic")), "heic bytes");
    EXPECT_EQ(read(target_ + QStringLiteral("/top.png")), QByteArray(100000, 'p'));
}

TEST_F(DittoTest, HostileEntriesLandNowhereOutsideTheTarget) {
    struct Case {
        const char* what;
        ZipBuilder zip;
    };
    // The absolute entry points into "outside", so an escape there would show up in everything().
    const QString absolute = dir_.filePath(QStringLiteral("outside/abs-escape"));
    const Case cases[] = {
        {"dot-dot", ZipBuilder().file(QStringLiteral("../escape"), "x")},
        {"nested dot-dot", ZipBuilder().file(QStringLiteral("a/../../escape"), "x")},
        {"absolute", ZipBuilder().file(absolute, "x")},
        {"through a symlink", ZipBuilder()
                                  .symlink(QStringLiteral("link"), QStringLiteral(".."))
                                  .file(QStringLiteral("link/escape"), "x")},
        {"through an absolute symlink", ZipBuilder()
                                            .symlink(QStringLiteral("link"), outside_)
                                            .file(QStringLiteral("link/escape"), "x")},
    };
    // The target is removed before each case so files from an earlier case cannot hide or fake a
    // result. After each run, any path under "outside" that is neither "target" nor below
    // "target/" is an escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(target_).removeRecursively();
        const Run run = unpack(c.zip);
        EXPECT_NE(run.status, 0);
        for (const QString& path : everything())
            EXPECT_TRUE(path == QLatin1String("target") ||
                        path.startsWith(QLatin1String("target/")))
                << qPrintable(path);
        // A link that points out of the target is not made either.
        EXPECT_FALSE(QFileInfo(target_ + QStringLiteral("/link")).isSymLink());
    }
}

TEST_F(DittoTest, HarmlessEntriesBesideARefusedOneStillUnpack) {
    // The refused entry comes first, so the file after it only lands if ditto goes on past a
    // refusal, yet still exits non-zero.
    const Run run = unpack(ZipBuilder()
                               .file(QStringLiteral("../escape"), "x")
                               .file(QStringLiteral("kept.png"), "png"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(read(target_ + QStringLiteral("/kept.png")), "png");
    EXPECT_FALSE(QFile::exists(outside_ + QStringLiteral("/escape")));
}

TEST_F(DittoTest, OnlyPlainFilesAndFoldersAreMade) {
    struct Case {
        const char* what;
        ZipBuilder zip;
        bool refused; // false: the zip reader itself hands the entry over as an empty plain file
    };
    // Every case names its odd entry "odd", so one lstat below checks all of them. kept.png is
    // added to each case to show that the rest still unpacks.
    const Case cases[] = {
        {"character device", ZipBuilder().special(QStringLiteral("odd"), S_IFCHR), true},
        {"block device", ZipBuilder().special(QStringLiteral("odd"), S_IFBLK), true},
        {"socket", ZipBuilder().special(QStringLiteral("odd"), S_IFSOCK), true},
        {"link inside the target",
         ZipBuilder().file(QStringLiteral("a.png"), "a").symlink(QStringLiteral("odd"), "a.png"),
         true},
        {"fifo", ZipBuilder().special(QStringLiteral("odd"), S_IFIFO), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(target_).removeRecursively();
        // The cases are const, so kept.png is appended to a copy of the builder.
        ZipBuilder zip = c.zip;
        const Run run = unpack(zip.file(QStringLiteral("kept.png"), "png"));
        // lstat rather than stat, so a link that was made is seen as a link and not as its target.
        // st starts zeroed, so when nothing was made the printed mode is 0.
        struct stat st {};
        const bool made =
            ::lstat(QFile::encodeName(target_ + QStringLiteral("/odd")).constData(), &st) == 0;
        // A refused entry gives a non-zero exit, an error naming the entry, and nothing at "odd".
        // The fifo case has to succeed and leave an empty regular file.
        if (c.refused) {
            EXPECT_NE(run.status, 0);
            EXPECT_TRUE(run.errors.contains("odd: not a plain file or folder"))
                << run.errors.constData();
            EXPECT_FALSE(made) << "made with mode " << std::oct << st.st_mode;
        } else {
            EXPECT_EQ(run.status, 0) << run.errors.constData();
            EXPECT_TRUE(made && S_ISREG(st.st_mode) && st.st_size == 0)
                << "made with mode " << std::oct << st.st_mode;
        }
        EXPECT_EQ(read(target_ + QStringLiteral("/kept.png")), "png");
    }
}

// 200 << 20 is 209715200 bytes. The check allows at most 64 << 20, which is 67108864 bytes, on
// disk. A file that was never made reads as size 0 and also passes.
TEST_F(DittoTest, ABombStopsAtTheByteCap) {
    // 200 MiB of zeros pack into a few hundred kilobytes; the cap for so small an archive is 64
    // MiB.
    const Run run = unpack(ZipBuilder().zeros(QStringLiteral("bomb.bin"), qint64(200) << 20));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.errors.contains("more data than allowed")) << run.errors.constData();
    EXPECT_LE(QFileInfo(target_ + QStringLiteral("/bomb.bin")).size(), qint64(64) << 20);
}

TEST_F(DittoTest, TooManyEntriesStopAtTheEntryCap) {
    // Entries that are refused anyway, so the count alone stops the run, not the disk.
    ZipBuilder zip;
    // The loop runs from 0 to 100000 inclusive, so 100001 entries named "../0" to "../100000" are
    // written, each empty.
    for (int i = 0; i <= 100'000; ++i)
        zip.file(QStringLiteral("../%1").arg(i), {});
    const Run run = unpack(zip);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.errors.contains("too many entries")) << run.errors.constData();
}

TEST_F(DittoTest, RefusesEveryOtherForm) {
    // The archive is valid, so only the shape of the arguments can cause a refusal.
    const QString archive = dir_.filePath(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipBuilder().file(QStringLiteral("f"), "x").write(archive));
    // In order: no arguments, -k missing, -c instead of -x, no directory, one argument too many,
    // and an extra leading flag.
    const QList<QStringList> forms = {
        {},
        {QStringLiteral("-x"), archive, target_},
        {QStringLiteral("-c"), QStringLiteral("-k"), archive, target_},
        {QStringLiteral("-x"), QStringLiteral("-k"), archive},
        {QStringLiteral("-x"), QStringLiteral("-k"), archive, target_, QStringLiteral("extra")},
        {QStringLiteral("-V"), QStringLiteral("-x"), QStringLiteral("-k"), archive, target_},
    };
    for (const QStringList& form : forms) {
        SCOPED_TRACE(form.join(QLatin1Char(' ')).toStdString());
        const Run run = ditto(form);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.errors.contains("usage: ditto -x -k ARCHIVE DIRECTORY"));
    }
    // No refused form got as far as creating the target.
    EXPECT_FALSE(QFile::exists(target_));
}

// A file that is not a zip and a path that does not exist both exit 1, which keeps archive
// failures apart from the usage status 2.
TEST_F(DittoTest, ANonArchiveFails) {
    const QString bogus = dir_.filePath(QStringLiteral("bogus.zip"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip archive at all");
    f.close();
    EXPECT_EQ(ditto({QStringLiteral("-x"), QStringLiteral("-k"), bogus, target_}).status, 1);
    EXPECT_EQ(ditto({QStringLiteral("-x"), QStringLiteral("-k"),
                     dir_.filePath(QStringLiteral("none.zip")), target_})
                  .status,
              1);
}

} // namespace
