/*
 * Table-driven test of `CommandLine::parse`. Each `Case` lists the arguments after the program
 * name and the expected command, files, session, login flag and validity. For an invalid row only
 * a non-empty error is checked, so its other fields go unread. A separate test checks which parsed
 * commands talk to an app that is already running.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace plindo {
namespace {

using Command = CommandLine::Command;

// One row of the table; `name` also names the generated test.
struct Case {
    const char* name;
    // The program name is prepended by the test itself.
    QStringList arguments; // after the program's name
    Command command;
    // A file named after `--desktop` in an apply; empty when the side keeps its saved file.
    QString desktopFile;
    QString lockFile;
    // Set only when launching for a desktop session, so "apply --desktop=xfce" yields a desktop
    // file and no session.
    std::optional<QString> session;
    // True only for a bare `--launched-at-login`; a value such as "=yes" makes the line invalid.
    bool launchedAtLogin;
    bool valid;
};

// A parameterized fixture whose parameter is one table row.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ReadsTheArguments) {
    const Case& c = GetParam();
    // `parse` expects the full argument list, so the program name is put in front.
    const CommandLine line = CommandLine::parse(QStringList{"plindo"} + c.arguments);
    // On a mismatch, the parser's error text is printed to explain it.
    EXPECT_EQ(line.isValid(), c.valid) << line.error.toStdString();
    // Invalid rows stop here; only the presence of an error message matters for them.
    if (!c.valid) {
        EXPECT_FALSE(line.error.isEmpty());
        return;
    }
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.desktopFile, c.desktopFile);
    EXPECT_EQ(line.lockFile, c.lockFile);
    // Compared as an optional, so "no session" and an empty session differ.
    EXPECT_EQ(line.session, c.session);
    EXPECT_EQ(line.launchedAtLogin, c.launchedAtLogin);
}

// Rows are named by their `name` field, which gtest requires to be a unique identifier. The table
// shows that only some session names are accepted ("kwin" fails) and that the renderer flag must
// stand alone. After "apply", `--desktop` names a file. An app option before a command is
// rejected, and "-h" after a command still gives help.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        Case{"nothing", {}, Command::launch, {}, {}, {}, false, true},
        Case{"atLogin", {"--launched-at-login"}, Command::launch, {}, {}, {}, true, true},
        Case{"session", {"--desktop", "xfce"}, Command::launch, {}, {}, "xfce", false, true},
        Case{"sessionInline",
             {"--desktop=gnome", "--launched-at-login"},
             Command::launch,
             {},
             {},
             "gnome",
             true,
             true},
        Case{"unknownSession", {"--desktop", "kwin"}, Command::launch, {}, {}, {}, false, false},
        Case{"plasma", {"--desktop", "plasma"}, Command::launch, {}, {}, "plasma", false, true},
        Case{"kde", {"--desktop=kde"}, Command::launch, {}, {}, "kde", false, true},
        Case{"sessionMissing", {"--desktop"}, Command::launch, {}, {}, {}, false, false},
        // The process a desktop shell starts to draw the desktop: that argument alone.
        Case{"renderer", {"--desktop-renderer"}, Command::renderDesktop, {}, {}, {}, false, true},
        Case{"rendererAndMore",
             {"--desktop-renderer", "status"},
             Command::launch,
             {},
             {},
             {},
             false,
             false},
        // After "apply", --desktop names a file, even one named like a session.
        Case{"apply",
             {"apply", "--desktop", "a.png", "--lock", "/b.heic"},
             Command::apply,
             "a.png",
             "/b.heic",
             {},
             false,
             true},
        Case{"applyInlineReversed",
             {"apply", "--lock=b.png", "--desktop=xfce"},
             Command::apply,
             "xfce",
             "b.png",
             {},
             false,
             true},
        // A side not named keeps its saved file.
        Case{"applyDesktopOnly",
             {"apply", "--desktop", "a.png"},
             Command::apply,
             "a.png",
             {},
             {},
             false,
             true},
        Case{"applyLockOnly",
             {"apply", "--lock=b.png"},
             Command::apply,
             {},
             "b.png",
             {},
             false,
             true},
        Case{"applyNoSide", {"apply"}, Command::apply, {}, {}, {}, false, false},
        Case{"applyEmptyFile",
             {"apply", "--desktop=", "--lock", "b.png"},
             Command::apply,
             {},
             {},
             {},
             false,
             false},
        Case{"applyStray",
             {"apply", "--desktop", "a", "--lock", "b", "c"},
             Command::apply,
             {},
             {},
             {},
             false,
             false},
        Case{"status", {"status"}, Command::status, {}, {}, {}, false, true},
        Case{"quit", {"quit"}, Command::quit, {}, {}, {}, false, true},
        Case{"quitWithOption", {"quit", "--lock", "x"}, Command::quit, {}, {}, {}, false, false},
        Case{"commandWithAppOption",
             {"--launched-at-login", "status"},
             Command::status,
             {},
             {},
             {},
             false,
             false},
        Case{"twoCommands", {"status", "quit"}, Command::status, {}, {}, {}, false, false},
        Case{"unknownCommand", {"restart"}, Command::launch, {}, {}, {}, false, false},
        Case{"unknownOption", {"--fast"}, Command::launch, {}, {}, {}, false, false},
        Case{"flagWithValue",
             {"--launched-at-login=yes"},
             Command::launch,
             {},
             {},
             {},
             false,
             false},
        Case{"version", {"--version"}, Command::version, {}, {}, {}, false, true},
        Case{"helpAfterCommand", {"apply", "-h"}, Command::help, {}, {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only "status" and "quit" are sent to the running app; a plain launch and "--version" are handled
// locally.
TEST(CommandLine, OnlyTheCommandsToTheRunningAppTalkToIt) {
    EXPECT_TRUE(CommandLine::parse({"plindo", "status"}).talksToRunningApp());
    EXPECT_TRUE(CommandLine::parse({"plindo", "quit"}).talksToRunningApp());
    EXPECT_FALSE(CommandLine::parse({"plindo"}).talksToRunningApp());
    EXPECT_FALSE(CommandLine::parse({"plindo", "--version"}).talksToRunningApp());
}

} // namespace
} // namespace plindo
