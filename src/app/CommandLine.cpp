/*
 * Turns the process's argument list into a CommandLine in one pass. `parse` splits "--name=value"
 * forms with `splitOption`. Options before a command set up the app launch; once "apply", "status"
 * or "quit" is seen, only apply's file options are accepted. The first problem ends the walk with
 * `error` set, and two whole-line rules are checked afterwards.
 */
#include "app/CommandLine.h"

namespace plindo {

namespace {

// Splits "--name=value" into its parts; any other argument comes back unchanged with no value.
std::pair<QString, std::optional<QString>> splitOption(const QString& argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // Only a "--" argument with an "=" splits, and only at its first "=": "--lock=a=b.png" gives
    // "--lock" and "a=b.png", while "-v=1" stays whole.
    if (!argument.startsWith(QLatin1String("--")) || equals < 0)
        return {argument, std::nullopt};
    return {argument.left(equals), argument.mid(equals + 1)};
}

} // namespace

const QStringList& CommandLine::sessions() {
    static const QStringList names{"gnome", "cinnamon", "mate", "xfce",
                                   "x11",   "plasma",   "kde",  "sway"};
    return names;
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: plindo [--launched-at-login] [--desktop gnome|cinnamon|mate|xfce|x11|plasma|sway]\n"
        "       plindo apply [--desktop FILE] [--lock FILE]   (a side not given keeps its file)\n"
        "       plindo status\n"
        "       plindo quit\n"
        "       plindo --version | --help\n");
}

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine result;
    bool haveCommand = false;
    auto fail = [&result](QString text) {
        result.error = std::move(text);
        return result;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        auto [name, inlineValue] = splitOption(arguments[i]);
        // Takes the inline value, or else consumes the next argument by moving `i` past it. An
        // empty or absent value counts as missing, so "--desktop=" and a trailing "--lock" both
        // fail.
        auto takeValue = [&](std::optional<QString>& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                out = arguments[++i];
            }
            return out.has_value() && !out->isEmpty();
        };
        // Returns at once, so nothing after "--version" or "--help" is checked.
        if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
            result.command = Command::version;
            return result;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            result.command = Command::help;
            return result;
        }
        // Only "plindo --desktop-renderer" on its own selects the renderer; with any other
        // argument it falls through and is reported as unknown.
        if (name == QLatin1String("--desktop-renderer") && arguments.size() == 2) {
            result.command = Command::renderDesktop;
            return result;
        }
        // Only "--desktop" and "--lock" accept "=value"; "--launched-at-login=yes" fails here.
        if (inlineValue && name != QLatin1String("--desktop") && name != QLatin1String("--lock"))
            return fail(QStringLiteral("%1 takes no value").arg(name));

        if (!haveCommand) {
            if (name == QLatin1String("--launched-at-login")) {
                result.launchedAtLogin = true;
            } else if (name == QLatin1String("--desktop")) {
                std::optional<QString> value;
                if (!takeValue(value) || !sessions().contains(*value))
                    return fail(QStringLiteral("--desktop takes one of: ") +
                                sessions().join(QStringLiteral(", ")));
                result.session = value;
            } else if (name == QLatin1String("apply")) {
                result.command = Command::apply;
            } else if (name == QLatin1String("status")) {
                result.command = Command::status;
            } else if (name == QLatin1String("quit")) {
                result.command = Command::quit;
            } else {
                return fail(QStringLiteral("unknown argument: ") + name);
            }
            // "--launched-at-login" and "--desktop NAME" leave the command at launch, so more
            // options may follow. "apply", "status" or "quit" move parsing to the branch below.
            haveCommand = result.command != Command::launch;
            continue;
        }

        // After "apply", "--desktop" names a file, not a session: "plindo apply --desktop a.png"
        // sets desktopFile to "a.png" as typed. A repeated option keeps the last file.
        if (result.command == Command::apply &&
            (name == QLatin1String("--desktop") || name == QLatin1String("--lock"))) {
            std::optional<QString> value;
            if (!takeValue(value))
                return fail(name + QStringLiteral(" needs a file"));
            (name == QLatin1String("--desktop") ? result.desktopFile : result.lockFile) = *value;
            continue;
        }
        return fail(QStringLiteral("unknown argument: ") + name);
    }
    if (result.command == Command::apply && result.desktopFile.isEmpty() &&
        result.lockFile.isEmpty())
        return fail(QStringLiteral("apply needs --desktop FILE, --lock FILE or both"));
    // A session or login flag given before a command is refused here, as in "--desktop gnome apply
    // --lock b.png".
    if (haveCommand && (result.launchedAtLogin || result.session))
        return fail(QStringLiteral("--launched-at-login and --desktop NAME start the app; they "
                                   "do not go with a command"));
    return result;
}

} // namespace plindo
