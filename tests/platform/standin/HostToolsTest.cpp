/*
 * Runs the plindo-host tool through HostRootFixture in two ways: as control commands on a host
 * root, and under the tool names its init links into usr/bin. Results are checked in the JSON that
 * the "status" command prints. The tests cover init, dscl and killall replies, wallpapers set from
 * parallel processes, status joining published screens, the lock, battery, wake, admin and quit
 * toggles, usage errors with exit 2, disk failures injected with strace, and a root path that is
 * not UTF-8.
 */
#include "platform/standin/HostState.h"
#include "support/HostRootFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::test;

namespace {

// Writes one byte at the name under the host root and returns the full path. A failed open is not
// reported.
QString makeFile(const HostRootFixture& host, const QString& name) {
    const QString path = host.path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

} // namespace

TEST(HostTools, InitCreatesTheTreeTheStateAndTheToolLinks) {
    HostRootFixture host({"--os-version", "15.4"});
    // The links are compared by canonical path, so a relative link target or a build folder
    // reached through a link still matches.
    for (const char* tool : {"killall", "ditto", "osascript", "dscl"}) {
        const QFileInfo link(host.path(QString("usr/bin/") + tool));
        EXPECT_TRUE(link.isSymLink()) << tool;
        EXPECT_EQ(QFileInfo(link.symLinkTarget()).canonicalFilePath(),
                  QFileInfo(HostRootFixture::toolPath()).canonicalFilePath());
    }
    const QJsonObject s = host.status();
    EXPECT_EQ(s["osVersion"].toString(), "15.4");
    EXPECT_EQ(s["home"].toString(), host.path("Users/plindo"));
    EXPECT_TRUE(QFileInfo(s["home"].toString() + "/Library/Preferences").isDir());
    EXPECT_TRUE(QFileInfo(s["temporaryDirectory"].toString()).isDir());
    EXPECT_EQ(s["activationPolicy"].toString(), "regular");
    EXPECT_EQ(s["loginItem"].toString(), "notRegistered");
    EXPECT_EQ(s["admin"].toString(), "approve");
    EXPECT_TRUE(s["agent"].isObject());
    EXPECT_TRUE(s["defaultsDomain"].isObject());
    EXPECT_FALSE(s["appRunning"].toBool());
    EXPECT_TRUE(s["displays"].toArray().isEmpty());
    EXPECT_TRUE(s["killall"].toArray().isEmpty());
    // The generated UID has to parse as a UUID and be all upper case.
    const QString uid = s["generatedUID"].toString();
    EXPECT_FALSE(QUuid::fromString(uid).isNull());
    EXPECT_EQ(uid, uid.toUpper());

    // A second init keeps the state (the same user identity) and refreshes the links.
    EXPECT_EQ(host.control({"init"}).status, 0);
    EXPECT_EQ(host.status()["generatedUID"].toString(), uid);
}

// dscl only answers ". -read /Users/plindo GeneratedUID", with one "GeneratedUID: <uid>" line on
// stdout.
TEST(HostTools, DsclAnswersTheUsersGeneratedUidLikeTheRealTool) {
    HostRootFixture host;
    const QString uid = host.status()["generatedUID"].toString();
    ProcessResult r = host.tool("dscl", {".", "-read", "/Users/plindo", "GeneratedUID"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ("GeneratedUID: " + uid + "\n").toUtf8());

    r = host.tool("dscl", {".", "-read", "/Users/someoneelse", "GeneratedUID"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("eDSRecordNotFound"));

    // Any other shape fails with nothing on stdout: no arguments, no attribute, another attribute,
    // another node, or -list.
    for (const QStringList& args :
         {QStringList{}, QStringList{".", "-read", "/Users/plindo"},
          QStringList{".", "-read", "/Users/plindo", "RealName"},
          QStringList{"/Local/Default", "-read", "/Users/plindo", "GeneratedUID"},
          QStringList{".", "-list", "/Users/plindo", "GeneratedUID"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        r = host.tool("dscl", args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(HostTools, KillallRecordsEveryCall) {
    HostRootFixture host;
    // WallpaperAgent and WallpaperAerialsExtension succeed. Finder fails but is still recorded,
    // and the empty call exits 2 and is not recorded, which leaves three entries.
    EXPECT_EQ(host.tool("killall", {"WallpaperAgent"}).status, 0);
    EXPECT_EQ(host.tool("killall", {"WallpaperAerialsExtension"}).status, 0);
    EXPECT_NE(host.tool("killall", {"Finder"}).status, 0);
    EXPECT_EQ(host.tool("killall", {}).status, 2);
    const QJsonArray calls = host.status()["killall"].toArray();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].toArray(), QJsonArray{"WallpaperAgent"});
    EXPECT_EQ(calls[1].toArray(), QJsonArray{"WallpaperAerialsExtension"});
    EXPECT_EQ(calls[2].toArray(), QJsonArray{"Finder"});
}

TEST(HostTools, ParallelWallpaperCommandsAllLand) {
    HostRootFixture host;
    constexpr int count = 6;
    QList<QProcess*> processes;
    // All six processes are started before any is waited on, so their updates to the one state
    // overlap. Losing any one of them would leave fewer than six displays.
    for (int i = 1; i <= count; ++i) {
        auto* p = new QProcess;
        p->start(HostRootFixture::toolPath(),
                 {"--root", host.root(), "wallpaper", QString::number(i),
                  makeFile(host, QString("w%1.png").arg(i))});
        processes << p;
    }
    for (QProcess* p : processes) {
        EXPECT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    // The order of the displays is not assumed; each one is matched to its file by its number.
    const QJsonArray displays = host.status()["displays"].toArray();
    ASSERT_EQ(displays.size(), count);
    for (const QJsonValue& d : displays) {
        const int number = d["number"].toInt();
        EXPECT_EQ(QUrl(d["systemWallpaper"].toString()).toLocalFile(),
                  host.path(QString("w%1.png").arg(number)));
    }
}

TEST(HostTools, StatusJoinsThePublishedScreensWithTheirWallpapers) {
    HostRootFixture host;
    // Two screens are published in the state, and only display 2 gets a wallpaper.
    ASSERT_TRUE(HostState(HostRoot(host.root())).update([](QJsonObject& s) {
        s.insert(
            "screens",
            QJsonArray{
                QJsonObject{{"number", 1}, {"frame", QJsonArray{0, 0, 1920, 1080}}, {"scale", 1.0}},
                QJsonObject{
                    {"number", 2}, {"frame", QJsonArray{1920, 0, 1280, 720}}, {"scale", 2.0}}});
    }));
    const QString file = makeFile(host, "a b#c.png");
    ASSERT_EQ(host.control({"wallpaper", "2", file}).status, 0);
    // Status lists the displays in the order of the published screens, with a null wallpaper where
    // none was set, and keeps each frame and scale.
    const QJsonArray displays = host.status()["displays"].toArray();
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[0]["number"].toInt(), 1);
    EXPECT_TRUE(displays[0]["systemWallpaper"].isNull());
    EXPECT_EQ(displays[1]["frame"].toArray(), (QJsonArray{1920, 0, 1280, 720}));
    EXPECT_EQ(displays[1]["scale"].toDouble(), 2.0);
    EXPECT_EQ(QUrl(displays[1]["systemWallpaper"].toString()), QUrl::fromLocalFile(file));
}

TEST(HostTools, LockAndBatteryTurnOnAndOff) {
    HostRootFixture host;
    EXPECT_FALSE(host.status()["locked"].toBool());
    EXPECT_FALSE(host.status()["onBattery"].toBool());
    const struct {
        QStringList args;
        int status;
        bool locked, onBattery;
    } steps[] = {
        {{"lock", "on"}, 0, true, false},  {{"battery", "on"}, 0, true, true},
        {{"lock", "off"}, 0, false, true}, {{"lock", "maybe"}, 2, false, true},
        {{"battery"}, 2, false, true},     {{"battery", "off"}, 0, false, false},
    };
    // Each step starts from the state left by the one before. Malformed arguments exit 2 and
    // change neither flag.
    for (const auto& step : steps) {
        EXPECT_EQ(host.control(step.args).status, step.status) << step.args.join(' ').toStdString();
        EXPECT_EQ(host.status()["locked"].toBool(), step.locked);
        EXPECT_EQ(host.status()["onBattery"].toBool(), step.onBattery);
    }
}

TEST(HostTools, WakeAdminAndQuitChangeTheState) {
    HostRootFixture host;
    EXPECT_EQ(host.control({"wake"}).status, 0);
    EXPECT_EQ(host.control({"wake"}).status, 0);
    EXPECT_EQ(host.status()["wakeCount"].toInt(), 2);
    EXPECT_EQ(host.control({"admin", "cancel"}).status, 0);
    EXPECT_EQ(host.status()["admin"].toString(), "cancel");

    // Nothing runs: quit says so.
    EXPECT_EQ(host.control({"quit"}).status, 1);

    // A stand-in app process: quit sends it SIGTERM.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child waits in pause() until a signal arrives. _exit keeps it from running the parent's
    // exit handlers or gtest teardown.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_TRUE(HostState(HostRoot(host.root())).update([&](QJsonObject& s) {
        s.insert("appPid", qint64(child));
    }));
    EXPECT_TRUE(host.status()["appRunning"].toBool());
    // quit now finds a live pid and has to end the child with SIGTERM; waitpid reaps it and shows
    // which signal ended it.
    EXPECT_EQ(host.control({"quit"}).status, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(HostTools, MalformedCommandsPrintUsageAndExit2) {
    HostRootFixture host;
    const QStringList malformed[] = {
        {},
        {"frobnicate"},
        {"status", "extra"},
        {"wallpaper"},
        {"wallpaper", "one", "/x.png"},
        {"wallpaper", "-1", "/x.png"},
        {"wake", "now"},
        {"admin"},
        {"admin", "maybe"},
        {"quit", "now"},
        {"init", "--os-version"},
        {"init", "--os-version", "fifteen"},
        {"init", "--bogus"},
    };
    // Each malformed command exits 2 and prints usage on stderr.
    for (const QStringList& args : malformed) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = host.control(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("usage"));
    }
    // A well-formed command that fails, here on a missing picture, exits 1 and not 2.
    EXPECT_EQ(host.control({"wallpaper", "1", host.path("missing.png")}).status, 1);
}

// Disk failures injected into the real tool's system calls: a save that did not reach the disk
// exits non-zero, and where the old file was not yet replaced it is still there.
TEST(HostTools, ASaveThatFailsOnDiskIsAFailureAndKeepsTheOldState) {
    // The test is skipped rather than failed where strace is not installed.
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    struct Case {
        QStringList command;
        QString injection; // strace's -e inject= argument; empty: none
        int status;
        QString admin;       // the host state's answer afterwards
        QString desktopPath; // the saved default afterwards
    };
    const QStringList admin{"admin", "cancel"};
    const QStringList defaults{"defaults", "write", "PlindoDesktopImagePath", "-string",
                               "/new.png"};
    // when=1 fails the first fsync and when=2 the second; a failing rename is injected too. Where
    // the second fsync fails, the new value has already replaced the old one, yet the exit is
    // still 1.
    const Case cases[] = {
        {admin, "", 0, "cancel", "/old.png"},
        {admin, "fsync:error=EIO:when=1", 1, "approve", "/old.png"},
        {admin, "fsync:error=EIO:when=2", 1, "cancel", "/old.png"}, // the folder's sync
        {admin, "rename:error=EIO", 1, "approve", "/old.png"},
        {defaults, "", 0, "approve", "/new.png"},
        {defaults, "fsync:error=EIO:when=1", 1, "approve", "/old.png"},
        {defaults, "fsync:error=EIO:when=2", 1, "approve", "/new.png"},
        {defaults, "rename:error=ENOSPC", 1, "approve", "/old.png"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer cannot attach to a traced process.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.command.join(' ') + " " + c.injection).toStdString());
        // Each case gets a fresh host with "/old.png" saved first, so each case starts from the
        // same state.
        HostRootFixture host;
        ASSERT_EQ(
            host.control({"defaults", "write", "PlindoDesktopImagePath", "-string", "/old.png"})
                .status,
            0);
        // -f follows child processes, and -o /dev/null discards the trace, so result.err holds
        // only the tool's own stderr.
        QStringList arguments{"-f", "-o", "/dev/null"};
        // The text before the first ':' names the system call. Only that call is traced, so "when"
        // counts only its calls.
        const QString call = c.injection.section(':', 0, 0);
        if (!c.injection.isEmpty())
            arguments << "-e"
                      << "trace=" + call << "-e"
                      << "inject=" + c.injection;
        arguments << HostRootFixture::toolPath() << "--root" << host.root() << c.command;
        const ProcessResult result = HostRootFixture::run(strace, arguments, environment);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        // The admin answer and the saved default are read back with fresh tool runs, which shows
        // what actually reached the disk.
        EXPECT_EQ(host.status()["admin"].toString(), c.admin);
        EXPECT_EQ(host.control({"defaults", "read", "PlindoDesktopImagePath"}).out,
                  (c.desktopPath + "\n").toUtf8());
    }
}

// QProcess passes arguments as text, so the raw bytes go through the shell's printf.
TEST(HostTools, ARootWhoseNameIsNotUtf8IsRefused) {
    QTemporaryDir dir;
    // The script gets the tool path as $0 and the temporary folder as $1. printf appends two raw
    // bytes that are not UTF-8, once through --root and once through PLINDO_HOST_ROOT.
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"argument", R"sh(exec "$0" --root "$(printf '%s/\377\376 bad' "$1")" init)sh"},
        {"environment",
         R"sh(PLINDO_HOST_ROOT="$(printf '%s/\377\376 bad' "$1")" exec "$0" init)sh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult result = HostRootFixture::run(
            "/bin/sh", {"-c", c.script, HostRootFixture::toolPath(), dir.path()});
        // Besides exit 2 and the message, the temporary folder stays empty, so the bad root was
        // never created.
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains("not valid UTF-8")) << result.err.toStdString();
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}
