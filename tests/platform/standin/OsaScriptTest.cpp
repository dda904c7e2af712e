/*
 * Tests the parser for the single AppleScript statement that the fixture's osascript tool accepts,
 * and then the tool itself. The helpers build a statement the way a caller must: each value
 * becomes a single-quoted shell word, the joined command becomes an AppleScript string literal,
 * and that literal is wrapped in the do shell script form with administrator privileges. The tool
 * tests run that statement through the host fixture. They check that only the intended command
 * ran, that the administrator answer set through the control tool decides the outcome, and that
 * any other argument list runs nothing.
 */
#include "OsaScriptParser.h"
#include "platform/standin/HostState.h"
#include "support/HostRootFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::test;

namespace {

// The two quoting layers a caller applies: one single-quoted shell word per value, then the
// AppleScript string literal around the whole command line.
QString shellWord(const QString& value) {
    QString quoted = value;
    // Each embedded quote closes the word, adds an escaped quote and reopens the word, so it's
    // becomes 'it'\''s'.
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}

QString appleScriptLiteral(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped; in the other order a lone " would become
    // \\" and end the literal early.
    escaped.replace("\\", "\\\\");
    escaped.replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

QString statement(const QString& command) {
    return "do shell script " + appleScriptLiteral(command) + " with administrator privileges";
}

} // namespace

TEST(OsaScriptParser, AcceptsTheOneStatementFormAndUndoesItsEscapes) {
    struct Case {
        QString statement;
        QString command;
    };
    const Case cases[] = {
        {R"(do shell script "echo hi" with administrator privileges)", "echo hi"},
        {"  Do\tShell  SCRIPT \"a\" with   administrator\tprivileges \t", "a"},
        {R"(do shell script "say \"x\" \\ y" with administrator privileges)", R"(say "x" \ y)"},
        {"do shell script \"line1\nline2\" with administrator privileges", "line1\nline2"},
        {R"(do shell script "" with administrator privileges)", ""},
        {R"(do shell script "'$(id)'; \\\\" with administrator privileges)", R"('$(id)'; \\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        EXPECT_EQ(parseDoShellScript(c.statement), c.command);
    }
}

TEST(OsaScriptParser, RefusesEveryOtherForm) {
    // Refused here: a missing privilege clause, trailing text, a second statement, the escapes \n
    // and \t, and an unterminated, unquoted or concatenated string. A tell block and a trailing
    // backslash that escapes the closing quote are refused too.
    const QString refused[] = {
        "",
        R"(do shell script "x")",
        R"(do shell script "x" with administrator privileges and more)",
        R"(do shell script "x" with administrator privileges; do shell script "y")",
        "do shell script \"x\" with administrator privileges\ndo shell script \"y\"",
        R"(do shell script "x\n" with administrator privileges)",
        R"(do shell script "x\t" with administrator privileges)",
        R"(do shell script "unterminated with administrator privileges)",
        R"(do shell script "x" with administrator privilegesX)",
        R"(do shell scripts "x" with administrator privileges)",
        R"(doshell script "x" with administrator privileges)",
        R"(do shell script x with administrator privileges)",
        R"(tell application "Finder" to do shell script "x" with administrator privileges)",
        R"(do shell script "a" & "b" with administrator privileges)",
        R"(do shell script "x" with administrator privileges -- comment)",
        R"(do shell script "x\" with administrator privileges)",
    };
    for (const QString& s : refused) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(parseDoShellScript(s), std::nullopt);
    }
}

TEST(OsaScriptTool, HostileTextInPathsAndUserNameRunsNoOtherCommandAndAddressesExactlyItsFile) {
    HostRootFixture host;
    // The hostile text holds both quote kinds, a backslash, command substitutions, a semicolon and
    // a newline, each of which would start or reshape a command if one quoting layer leaked.
    const QString hostile = "it's \"q\" \\b $(touch PWNED1) `touch PWNED2`; touch PWNED3\nnl";
    const QString folder = host.path("tmp " + hostile);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = folder + "/plindo-login-" + hostile + ".png";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png bytes");
    }
    const QString target =
        host.path("Library/Caches/Desktop Pictures/" + hostile + "/lockscreen.png");
    // The user name reaches the command too (the GeneratedUID lookup).
    const QString user = "us'er \"$(touch PWNED4)\"; \\";
    ASSERT_TRUE(
        HostState(HostRoot(host.root())).update([&](QJsonObject& st) { st.insert("user", user); }));
    // The command copies the picture, sets its mode and runs the fixture's dscl on the hostile
    // user name, so every hostile value passes through shellWord and then appleScriptLiteral.
    const QString command = "mkdir -p " + shellWord(QFileInfo(target).path()) + "; cp " +
                            shellWord(source) + " " + shellWord(target) + "; chmod 644 " +
                            shellWord(target) + "; " + shellWord(host.path("usr/bin/dscl")) +
                            " . -read " + shellWord("/Users/" + user) + " GeneratedUID > " +
                            shellWord(folder + "/uid.txt");
    const ProcessResult r = host.tool("osascript", {"-e", statement(command)});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();

    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "png bytes");
    // 0x6644 in Qt's permission flags is read and write for the owner and the current user plus
    // read for group and others, which is the mode 644 that chmod set.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777, QFileDevice::Permissions(0x6644));
    QFile uid(folder + "/uid.txt");
    ASSERT_TRUE(uid.open(QIODevice::ReadOnly));
    EXPECT_TRUE(uid.readAll().startsWith("GeneratedUID: "));
    // Nothing else ran: no file named PWNED* anywhere under the root or the working folder.
    const QStringList everywhere = {host.root(), QDir::currentPath(), folder};
    for (const QString& dir : everywhere)
        EXPECT_TRUE(QDir(dir).entryList({"PWNED*"}).isEmpty()) << dir.toStdString();
}

TEST(OsaScriptTool, AdministratorAnswersDecideTheOutcome) {
    HostRootFixture host;
    const QString marker = host.path("ran");
    const QString script =
        statement("echo out; echo err >&2; touch " + shellWord(marker) + "; exit 3");

    ASSERT_EQ(host.control({"admin", "cancel"}).status, 0);
    ProcessResult r = host.tool("osascript", {"-e", script});
    // A cancelled prompt gives status 1 with the -128 error text and never runs the command.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("execution error: User canceled. (-128)"));
    EXPECT_FALSE(QFileInfo::exists(marker));

    ASSERT_EQ(host.control({"admin", "fail"}).status, 0);
    r = host.tool("osascript", {"-e", script});
    // A failed prompt also runs nothing, but its error text must differ from a cancel's.
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.contains("-128"));
    EXPECT_FALSE(r.err.toLower().contains("cancel"));
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));

    ASSERT_EQ(host.control({"admin", "approve"}).status, 0);
    r = host.tool("osascript", {"-e", script});
    // Once approved, the command's own exit status and both output streams pass through unchanged.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST(OsaScriptTool, RefusesOtherArgumentsWithoutRunningAnything) {
    HostRootFixture host;
    const QString marker = host.path("ran");
    const QString good = statement("touch " + shellWord(marker));
    // Refused: no arguments, -e alone, a statement without -e, two statements, an appended
    // statement, one without the privilege clause, and another script language.
    const QStringList refused[] = {
        {},
        {"-e"},
        {good},
        {"-e", good, "-e", good},
        {"-e", good + "; do shell script \"touch x\""},
        {"-e", "do shell script \"touch x\""},
        {"-l", "JavaScript", "-e", good},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = host.tool("osascript", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The marker shows that none of the refused lists ran the valid command it carried.
    EXPECT_FALSE(QFileInfo::exists(marker));
}
