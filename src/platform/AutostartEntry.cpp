/*
 * Builds the text of an XDG autostart desktop entry and reads its binary back. `text` first quotes
 * the binary as an Exec argument and then escapes the whole line as a string value. `binaryOf`
 * reverses this in the opposite order: it unescapes the value, then takes the first Exec argument
 * and halves the doubled percent signs. `isInstalledLocation` looks up through the binary's parent
 * folders for a CMake cache.
 */
#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace plindo {

namespace {

const QString launchedAtLogin = QStringLiteral("--launched-at-login");

// Characters that make an Exec argument need double quotes.
bool needsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : argument)
        if (reserved.contains(c))
            return true;
    // An empty argument is quoted so that it stays an argument of its own.
    return argument.isEmpty();
}

// One Exec argument: quoted when needed (with ", `, $ and \ escaped inside the quotes), and
// "%" doubled since a lone one starts a field code.
QString execArgument(const QString& argument) {
    QString quoted;
    if (needsQuotes(argument)) {
        quoted += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    // Doubling happens after quoting. For example, `/opt/100% app/plindo` needs quotes for its
    // space and becomes `"/opt/100%% app/plindo"`.
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// A string value of a desktop entry: backslashes and line breaks escaped.
QString escapedValue(const QString& value) {
    QString escaped;
    for (QChar c : value) {
        // Backslashes that quoting already added are doubled again: for `/a\b`, `execArgument`
        // gives `"/a\\b"` and this turns it into `"/a\\\\b"`.
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString unescapedValue(const QString& value) {
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Unknown escapes yield the next character itself, so `\\` becomes `\`; a lone backslash
        // at the end is kept as it is.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            plain += next == QLatin1Char('n')   ? QChar('\n')
                     : next == QLatin1Char('r') ? QChar('\r')
                     : next == QLatin1Char('s') ? QChar(' ')
                     : next == QLatin1Char('t') ? QChar('\t')
                                                : next;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The first Exec argument, undoing `execArgument`; empty when it is malformed.
QString firstExecArgument(const QString& exec) {
    QString argument;
    if (!exec.startsWith(QLatin1Char('"'))) {
        // Unquoted, the argument ends at the first space; `execArgument` quotes anything holding a
        // space, so this reads the whole path.
        argument = exec.section(QLatin1Char(' '), 0, 0);
    } else {
        qsizetype i = 1;
        for (; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            // A backslash takes the next character literally, which undoes the escaping done by
            // `execArgument`.
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            argument += exec[i];
        }
        // If the loop reaches the end without finding a closing quote, the argument is malformed.
        if (i >= exec.size())
            return {};
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

QString AutostartEntry::execLine(const QString& binary) {
    return execArgument(binary) + QLatin1Char(' ') + launchedAtLogin;
}

QString AutostartEntry::text(const QString& binary) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Plindo\n"
                          "Comment=Keeps different wallpapers on the desktop and the lock screen\n"
                          "Icon=plindo\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapedValue(execLine(binary)));
}

QString AutostartEntry::binaryOf(const QString& entryText) {
    bool inMainGroup = false;
    for (const QString& rawLine : entryText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        // Each group header switches the flag, so only an Exec key inside `[Desktop Entry]`
        // counts, and the first one found wins.
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Exec=")))
            return firstExecArgument(unescapedValue(line.mid(5)));
    }
    return {};
}

bool AutostartEntry::isInstalledLocation(const QString& binary) {
    QDir dir = QFileInfo(binary).absoluteDir();
    for (;;) {
        // Any ancestor holding the cache marks a build tree. For example,
        // `/home/u/build/src/plindo` with `/home/u/build/CMakeCache.txt` gives false; reaching the
        // root, where `cdUp` fails, gives true.
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return false;
        if (!dir.cdUp())
            return true;
    }
}

} // namespace plindo
