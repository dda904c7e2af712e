/*
 * Tests QtToolRunner, which runs a tool found by its path under a temporary host root. SetUp
 * writes a shell script at root/usr/bin/tool; it prints each argument followed by "|", writes a
 * line to stderr, touches $MARK when that is set, and exits with $STATUS (0 by default). Because
 * the script exists only under the root, any successful run shows the path was resolved there. run
 * reports the exit status and both output streams, while start returns at once.
 */
#include "platform/qt/QtToolRunner.h"

#include "platform/standin/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::qt;

namespace {

class HostToolRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(root.path() + "/usr/bin");
        QFile script(root.path() + "/usr/bin/tool");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|' \"$@\"\necho to-err >&2\n"
                     "[ -n \"$MARK\" ] && touch \"$MARK\"\nexit \"${STATUS:-0}\"\n");
        script.close();
        // Owner read and execute permissions are enough for the runner to launch the script.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir root;
    HostPaths paths{HostRoot(root.path()), "plindo"};
    QtToolRunner runner{paths};
};

} // namespace

TEST_F(HostToolRunnerTest, RunsTheToolUnderTheRootWithoutAShellAndCapturesBothStreams) {
    // Spaces, $(x), ";" and "*" all come back literally, so no shell split or expanded the
    // arguments.
    const auto r = runner.run("/usr/bin/tool", {"a b", "$(x)", "; c", "*"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->standardOutput, "a b|$(x)|; c|*|");
    EXPECT_EQ(r->standardError, "to-err\n");

    // The child inherits the test's environment, which is how STATUS reaches the script.
    qputenv("STATUS", "7");
    const auto failed = runner.run("/usr/bin/tool", {});
    qunsetenv("STATUS");
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->status, 7);
}

TEST_F(HostToolRunnerTest, ALaunchFailureIsTheErrorWithTheLaunchText) {
    // Both a missing file and a directory fail to launch, and each failure comes back as an error
    // with a non-empty description.
    for (const QString& tool : {QString("/usr/bin/missing"), QString("/usr")}) {
        SCOPED_TRACE(tool.toStdString());
        const auto r = runner.run(tool, {});
        ASSERT_FALSE(r.ok());
        EXPECT_FALSE(r.error().localizedDescription().isEmpty());
    }
}

TEST_F(HostToolRunnerTest, StartGoesOnAndTheToolStillRuns) {
    const QString mark = root.path() + "/started";
    qputenv("MARK", mark.toUtf8());
    runner.start("/usr/bin/tool", {"x"});
    // A tool that cannot be launched gives the caller no error and does not stop the earlier
    // start.
    runner.start("/usr/bin/missing", {}); // ignored
    qunsetenv("MARK");
    // Polls for up to 500 × 20 ms = 10 s for the background tool to create the mark file.
    for (int i = 0; i < 500 && !QFileInfo::exists(mark); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(mark));
}
