/*
 * Checks the login-start desktop entry that AutostartEntry builds for a binary path. execLine
 * quotes the path for Exec, text wraps it in a [Desktop Entry] group, and binaryOf reads the path
 * back from such text. Every row is checked as a round trip, so quoting and reading back must stay
 * inverse.
 */
#include "platform/AutostartEntry.h"

#include <gtest/gtest.h>

namespace plindo {
namespace {

TEST(AutostartEntry, ExecLinesQuoteWhatTheDesktopEntryRulesReserve) {
    struct Row {
        QString binary;
        QString exec;       // the Exec argument as the launcher reads it
        QString execInFile; // the same after the file's value escaping
    };
    // A plain path stays unquoted, and a space forces double quotes. `"`, `$` and backtick get a
    // backslash inside the quotes. A backslash doubles in Exec and doubles again in the file. `%`
    // becomes `%%` even without quotes.
    const Row rows[] = {
        {"/usr/bin/plindo", "/usr/bin/plindo --launched-at-login",
         "/usr/bin/plindo --launched-at-login"},
        {"/opt/My Apps/plindo", "\"/opt/My Apps/plindo\" --launched-at-login",
         "\"/opt/My Apps/plindo\" --launched-at-login"},
        {"/opt/a\"b$c`d/plindo", "\"/opt/a\\\"b\\$c\\`d/plindo\" --launched-at-login",
         "\"/opt/a\\\\\"b\\\\$c\\\\`d/plindo\" --launched-at-login"},
        {"/opt/back\\slash/plindo", "\"/opt/back\\\\slash/plindo\" --launched-at-login",
         "\"/opt/back\\\\\\\\slash/plindo\" --launched-at-login"},
        {"/opt/100%/plindo", "/opt/100%%/plindo --launched-at-login",
         "/opt/100%%/plindo --launched-at-login"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AutostartEntry::execLine(row.binary), row.exec) << row.binary.toStdString();
        const QString text = AutostartEntry::text(row.binary);
        EXPECT_TRUE(text.contains("\nExec=" + row.execInFile + "\n")) << text.toStdString();
        EXPECT_EQ(AutostartEntry::binaryOf(text), row.binary);
    }
}

TEST(AutostartEntry, IsAnApplicationEntryThatStartsAtLogin) {
    const QString text = AutostartEntry::text("/usr/bin/plindo");
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    for (const char* line :
         {"Name=Plindo", "Icon=plindo", "Terminal=false", "X-GNOME-Autostart-enabled=true"})
        EXPECT_TRUE(text.contains(QString("\n") + line + "\n")) << line;
    EXPECT_EQ(AutostartEntry::fileName(), "plindo.desktop");
}

TEST(AutostartEntry, BinaryOfOtherTextIsEmpty) {
    // An empty text, a group with no Exec, an Exec outside [Desktop Entry] and an unterminated
    // quote all give an empty path.
    for (const char* text : {"", "[Desktop Entry]\nName=x\n", "[Other]\nExec=/usr/bin/plindo\n",
                             "[Desktop Entry]\nExec=\"/unterminated --launched-at-login\n"})
        EXPECT_TRUE(AutostartEntry::binaryOf(text).isEmpty()) << text;
}

} // namespace
} // namespace plindo
