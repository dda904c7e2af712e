// The administrator command line, run through a real shell against a temporary root: hostile user
// names and paths address exactly their files and run nothing else.
#include "core/LegacyLoginCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;

namespace {

const QString uid = QStringLiteral("0F0E0D0C-1111-2222-3333-444455556666");

// Undoes the AppleScript string literal's escaping, as the script runner does.
QString literalOf(const QString& statement) {
    // Anything not wrapped in exactly this head and tail returns an empty string, so a malformed
    // statement fails the comparison with the line.
    const QString head = QStringLiteral("do shell script \"");
    const QString tail = QStringLiteral("\" with administrator privileges");
    if (!statement.startsWith(head) || !statement.endsWith(tail))
        return {};
    const QString body = statement.mid(head.size(), statement.size() - head.size() - tail.size());
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash makes the next character literal, which covers escaped quotes and escaped
        // backslashes alike. A lone backslash at the very end falls through and is copied as is.
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            out += body[++i];
            continue;
        }
        if (body[i] == QLatin1Char('"'))
            return {}; // an unescaped quote would end the literal early
        out += body[i];
    }
    return out;
}

// ASSERT_TRUE in a void helper returns only from the helper, so the caller carries on after a
// failed open.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The value is wrapped in single quotes, and each embedded single quote becomes close quote,
// backslash-escaped quote, reopen. Dollar signs, backticks, double quotes and backslashes
// therefore stay literal to the shell.
TEST(LegacyLoginCommand, ShellQuoting) {
    struct Case {
        const char* value;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain", "'plain'"},
        {"", "''"},
        {"it's", "'it'\\''s'"},
        {"a b", "'a b'"},
        {"$(rm -rf x); `y` \"z\" \\", "'$(rm -rf x); `y` \"z\" \\'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegacyLoginCommand::shellQuoted(QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.quoted));
}

// The statement escapes every backslash and double quote of the shell line for the AppleScript
// literal, and literalOf reverses that exactly.
TEST(LegacyLoginCommand, AppleScriptLiteralCarriesTheLineUnchanged) {
    const QString line = QStringLiteral("echo \"a\\b\" '\\\"' $x");
    const QString statement = LegacyLoginCommand::appleScript(line);
    EXPECT_EQ(
        statement,
        "do shell script \"echo \\\"a\\\\b\\\" '\\\\\\\"' $x\" with administrator privileges");
    EXPECT_EQ(literalOf(statement), line);
}

// Each hostile name is placed in the root path, the temporary folder and the user name, and the
// generated line then runs in /bin/sh against a fake dscl. Both pictures must be installed with
// mode 644, dscl must see exactly the intended arguments, and no stray files may appear.
TEST(LegacyLoginCommand, HostileNamesAddressExactlyTheirFiles) {
    const char* hostile[] = {
        "plain",
        "o'brien",
        "say \"hi\"",
        "back\\slash",
        "$(touch PWNED)",
        "`touch PWNED`",
        "a; touch PWNED; b",
        "line\nbreak",
        "'; touch PWNED; echo '",
    };
    for (const char* raw : hostile) {
        const QString name = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        QTemporaryDir scratch;
        // The root, the temporary folder and the user name all carry the hostile text.
        const QString root = scratch.filePath(QStringLiteral("root ") + name);
        const QString tmp = root + QStringLiteral("/tmp ") + name;
        const QString png = tmp + QStringLiteral("/plindo-login-") + name + QStringLiteral(".png");
        write(png, "PNGDATA");
        const QString argsFile = scratch.filePath(QStringLiteral("dscl-args"));
        const QString dscl = root + QStringLiteral("/usr/bin/dscl");
        // The fake dscl writes its arguments one per line to the file named by DSCL_ARGS, then
        // prints a GeneratedUID line carrying the fixed UID.
        write(dscl, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$DSCL_ARGS\"\n"
                    "echo \"GeneratedUID: " +
                        uid.toUtf8() + "\"\n");
        QFile::setPermissions(dscl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        LegacyLoginCommand::Locations locations;
        locations.dscl = dscl;
        locations.userName = name;
        locations.pngPath = png;
        locations.perUserFolderBase = root + QStringLiteral("/Library/Caches/Desktop Pictures/");
        locations.sharedPicture =
            root + QStringLiteral("/Library/Caches/com.apple.desktop.admin.png");
        QDir().mkpath(root + QStringLiteral("/Library/Caches"));
        const QString line = LegacyLoginCommand::commandLine(locations);
        // Confirms the AppleScript wrapping round-trips for this name before the bare line is run.
        ASSERT_EQ(literalOf(LegacyLoginCommand::appleScript(line)), line);

        QProcess shell;
        shell.setWorkingDirectory(scratch.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DSCL_ARGS"), argsFile);
        shell.setProcessEnvironment(environment);
        // The line runs in /bin/sh directly rather than through the AppleScript wrapper, so no
        // administrator prompt is involved. The wait allows up to 20 seconds.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        ASSERT_TRUE(shell.waitForFinished(20000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

        const QString perUser = root + QStringLiteral("/Library/Caches/Desktop Pictures/") + uid +
                                QStringLiteral("/lockscreen.png");
        for (const QString& installed : {perUser, locations.sharedPicture}) {
            QFile file(installed);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << installed.toStdString();
            EXPECT_EQ(file.readAll(), "PNGDATA");
            // Only the nine owner, group and other bits are kept, masking off Qt's separate user
            // flags, and they must read rw-r--r--.
            const QFileDevice::Permissions mode =
                QFileInfo(installed).permissions() &
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                 QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                 QFile::ExeOther);
            EXPECT_EQ(mode,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        QFile args(argsFile);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        // dscl must have received ., -read, /Users/ followed by the name intact, and GeneratedUID,
        // one per line.
        EXPECT_EQ(QString::fromUtf8(args.readAll()),
                  QStringLiteral(".\n-read\n/Users/") + name + QStringLiteral("\nGeneratedUID\n"));
        // Nothing else was created anywhere under the scratch folder or the working directory.
        EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("PWNED"))));
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("PWNED"))));
        // Only the UID folder may exist under Desktop Pictures, so the name cannot have created a
        // sibling folder there.
        EXPECT_EQ(QDir(root + QStringLiteral("/Library/Caches/Desktop Pictures"))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{uid});
    }
}
