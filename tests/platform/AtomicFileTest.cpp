/*
 * Exercises AtomicFile, which replaces a file by writing a hidden temporary beside it and renaming
 * it over the target. FailureInjection makes one named step fail with a chosen errno for as long
 * as it lives. temporariesIn checks that nothing is left beside the target afterwards. Temporary
 * lets a caller fill the file by name or by appending before commit. Child processes killed
 * mid-write check that a later write removes only the leftovers of dead writers.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plindo;

namespace {

// Returns "<missing>" rather than an empty array when the file cannot be opened, so a missing file
// never matches an expectation.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden and System entries are listed too, because temporary names start with a dot. Only names
// that isTemporaryName accepts are kept.
QStringList temporariesIn(const QString& folder) {
    QStringList ours;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (AtomicFile::isTemporaryName(name))
            ours << name;
    return ours;
}

// Writes the file over and over until killed; tells the parent once the first write is done.
[[noreturn]] void writeForever(const QString& path, int ready) {
    const QByteArray bytes(64 * 1024, 'k');
    bool told = false;
    // The write result is ignored, since the loop exists only to be killed at an arbitrary point.
    // `told` becomes true only once a byte has gone down the pipe.
    for (;;) {
        (void)AtomicFile::write(path, bytes);
        if (!told) {
            const char byte = 1;
            told = ::write(ready, &byte, 1) == 1;
        }
    }
}

// Opens a temporary file for `path`, tells the parent, and waits to be killed.
[[noreturn]] void holdTemporary(const QString& path, int ready) {
    AtomicFile::Temporary file(path);
    // The parent goes on after any byte. The later count of temporaries is what catches a failed
    // open.
    const char byte = file.open() ? 1 : 0;
    (void)::write(ready, &byte, 1);
    for (;;)
        ::pause();
}

// Starts `body` in a child, waits for its first report and kills it.
template <typename Body> void killDuringWrite(Body body) {
    // The child writes its report to this pipe. The parent blocks on the read, so the kill always
    // comes after the child's first report.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        body(pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the killed child, so it is gone before the test goes on.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

class AtomicFileTest : public ::testing::Test {
protected:
    // The folder does not exist beforehand; the first write in each test has to make it.
    QString path() const { return dir.path() + "/folder/settings.plist"; }
    QTemporaryDir dir;
};

} // namespace

TEST_F(AtomicFileTest, WritesTheWholeFileWithItsPermissionsAndLeavesNothingBeside) {
    // The second write replaces an existing file and must still leave mode 0600. The listing below
    // includes hidden files, so a leftover temporary would show.
    ASSERT_TRUE(AtomicFile::write(path(), "first", 0600));
    ASSERT_TRUE(AtomicFile::write(path(), "second", 0600));
    EXPECT_EQ(contents(path()), "second");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path() + "/folder").entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.plist"});
}

TEST_F(AtomicFileTest, AFailureAtAnyStepIsReportedAndKeepsTheOldFile) {
    struct Case {
        AtomicFile::Step step;
        int error;
        QByteArray expected; // what the file holds after the failed save
    };
    // Each case fails one step with one errno. Only syncFolder comes after the rename, so only
    // there does the new content remain.
    const Case cases[] = {
        {AtomicFile::Step::create, ENOSPC, "old"},
        {AtomicFile::Step::write, ENOSPC, "old"},
        {AtomicFile::Step::write, EIO, "old"},
        {AtomicFile::Step::sync, EIO, "old"},
        {AtomicFile::Step::rename, EXDEV, "old"},
        // The content is in place, but not known to survive a power cut: still a failure.
        {AtomicFile::Step::syncFolder, EIO, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        // Restores "old" before each case, because the syncFolder case leaves "new" behind.
        ASSERT_TRUE(AtomicFile::write(path(), "old"));
        Result<void> result;
        {
            // The injection is scoped to this block, so the "old" write at the top of the next
            // case runs without it.
            AtomicFile::FailureInjection failing(c.step, c.error);
            result = AtomicFile::write(path(), "new");
        }
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().localizedDescription().contains(path()));
        EXPECT_TRUE(result.error().localizedDescription().contains(
            QString::fromLocal8Bit(std::strerror(c.error))));
        EXPECT_EQ(contents(path()), c.expected);
        EXPECT_EQ(temporariesIn(dir.path() + "/folder"), QStringList());
    }
}

TEST_F(AtomicFileTest, ATemporaryFilledByNameTakesTheTargetOnlyOnCommit) {
    ASSERT_TRUE(AtomicFile::write(path(), "old"));
    {
        // Destroyed without a commit, so its file, though written through its name, must be
        // removed and the target kept.
        AtomicFile::Temporary abandoned(path());
        ASSERT_TRUE(abandoned.open());
        EXPECT_TRUE(AtomicFile::isTemporaryName(QFileInfo(abandoned.fileName()).fileName()));
        QFile f(abandoned.fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("never");
    }
    EXPECT_EQ(contents(path()), "old");
    EXPECT_EQ(temporariesIn(dir.path() + "/folder"), QStringList());

    AtomicFile::Temporary file(path());
    ASSERT_TRUE(file.open());
    QFile f(file.fileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("encoded");
    f.close();
    {
        AtomicFile::FailureInjection failing(AtomicFile::Step::sync, EIO);
        // A failed commit keeps "old". The same Temporary is then opened and committed again, so a
        // failed commit leaves it usable.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(contents(path()), "old");
    ASSERT_TRUE(file.open());
    QFile g(file.fileName());
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("encoded");
    g.close();
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contents(path()), "encoded");
    EXPECT_EQ(temporariesIn(dir.path() + "/folder"), QStringList());
}

// A streamed body long enough for appends to wait on its earlier parts reaching the disk (past
// 40 MiB); pieces of odd sizes all arrive in order, and a failed piece makes the whole file fail.
TEST_F(AtomicFileTest, AppendedPiecesTakeTheTargetWholeOnCommitAndAFailedOneKeepsTheOldFile) {
    // A prime period: a piece out of place or shifted shows.
    QByteArray expected((41 << 20) + 123, Qt::Uninitialized);
    // The body is 41 MiB + 123 bytes, that is 42,991,739 bytes.
    for (qsizetype i = 0; i < expected.size(); ++i)
        expected.data()[i] = char(i % 251);
    const auto appendAll = [&](AtomicFile::Temporary& file) {
        // Piece sizes run 1, 4, 13, 40, 121 and so on, each three times the last plus one, with
        // the final piece cut to what remains.
        for (qsizetype at = 0, piece = 1; at < expected.size(); at += piece, piece = piece * 3 + 1)
            if (!file.append(expected.constData() + at, std::min(piece, expected.size() - at)))
                return false;
        return true;
    };
    ASSERT_TRUE(AtomicFile::write(path(), "old"));

    AtomicFile::Temporary failing(path());
    ASSERT_TRUE(failing.open());
    ASSERT_TRUE(failing.append("start", 5));
    {
        AtomicFile::FailureInjection full(AtomicFile::Step::write, ENOSPC);
        EXPECT_FALSE(failing.append("more", 4));
    }
    // Appends without the injection still fail after a lost piece, and commit then reports the
    // first error, ENOSPC.
    EXPECT_FALSE(appendAll(failing)); // nothing after a lost piece is taken
    const Result<void> refused = failing.commit();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().localizedDescription().contains(
        QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_EQ(contents(path()), "old");
    EXPECT_EQ(temporariesIn(dir.path() + "/folder"), QStringList());

    AtomicFile::Temporary file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(appendAll(file));
    // Every piece is appended, yet the target still reads "old"; only commit replaces it.
    EXPECT_EQ(contents(path()), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(contents(path()) == expected);
    EXPECT_EQ(temporariesIn(dir.path() + "/folder"), QStringList());
}

TEST_F(AtomicFileTest, TemporaryNamesAreRecognisableAndBounded) {
    struct Case {
        QString name;
        bool ours;
    };
    // Going by these rows, an accepted name is hidden and has a decimal number and a six-character
    // suffix after ".plindo-tmp-". A missing dot, letters for the number, a four-character suffix
    // or another pattern is refused.
    const Case cases[] = {
        {".settings.plist.plindo-tmp-123-aB3xYz", true},
        {".a b.plindo-tmp-9-000000", true},
        {"settings.plist.plindo-tmp-123-aB3xYz", false}, // not hidden
        {".settings.plist.plindo-tmp-abc-aB3xYz", false},
        {".settings.plist.plindo-tmp-123-aB3x", false},
        {"com.plindo.Plindo.plist.aB3xYz", false},
        {".settings.plist.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtomicFile::isTemporaryName(c.name), c.ours) << c.name.toStdString();

    // 120 copies of é take two bytes each in UTF-8, so the target name alone is 240 bytes. The
    // temporary's name must still fit in 255 bytes and still be recognised.
    const QString longTarget = dir.path() + "/" + QString(250, QChar(0x00e9)).left(120);
    AtomicFile::Temporary file(longTarget);
    ASSERT_TRUE(file.open());
    EXPECT_LE(QFile::encodeName(QFileInfo(file.fileName()).fileName()).size(), 255);
    EXPECT_TRUE(AtomicFile::isTemporaryName(QFileInfo(file.fileName()).fileName()));
}

TEST_F(AtomicFileTest, AWriteAfterWritersWereKilledRemovesTheirLeftoversOnly) {
    const QString folder = dir.path() + "/folder";
    QDir().mkpath(folder);
    // Others' files and a temporary of a writer that still runs (our parent) stay.
    const QStringList kept{
        "com.plindo.Plindo.plist.aB3xYz",
        ".other.plindo-tmp-" + QString::number(::getppid()) + "-aB3xYz",
        ".editor.swp",
    };
    for (const QString& name : kept) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // A writer killed while its temporary file exists always leaves it behind.
    killDuringWrite([&](int ready) { holdTemporary(path(), ready); });
    // Two temporaries exist now: the killed holder's and the one named after the running parent.
    ASSERT_EQ(temporariesIn(folder).size(), 2);
    // Writers killed at whatever point their loop had reached.
    for (int i = 0; i < 20; ++i)
        killDuringWrite([&](int ready) { writeForever(path(), ready); });

    // This write must remove the dead writers' temporaries and leave the kept files alone.
    ASSERT_TRUE(AtomicFile::write(path(), "after"));
    EXPECT_EQ(contents(path()), "after");
    QStringList expected = kept;
    expected << "settings.plist";
    expected.sort();
    QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    // The three kept files plus the target; any leftover from the 21 killed children would make
    // the listing differ.
    EXPECT_EQ(present, expected);
}
