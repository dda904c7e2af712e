#include "HostControl.h"

#include "HostTools.h"
#include "StandInDesktop.h"
#include "platform/qt/PlistUserDefaults.h"
#include "platform/standin/HostDesktopPictures.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace plindo::host {

using qt::PlistUserDefaults;

namespace {

// Printed by usage() for any command line that a handler or controlMain does not accept.
const char usageText[] =
    "usage: plindo-host [--root DIR] COMMAND\n"
    "  init [--os-version X.Y] [--demo]   create the host root\n"
    "  status                             print the host state as JSON\n"
    "  wallpaper DISPLAY FILE             set a display's system wallpaper\n"
    "  wake                               send wake from sleep\n"
    "  lock on|off                        lock or unlock the session\n"
    "  battery on|off                     run on battery or on mains\n"
    "  admin approve|cancel|fail          answer the next administrator prompts\n"
    "  quit                               ask the running app to quit\n"
    "  desktop                            draw each display's system wallpaper until ended\n"
    "  defaults read [KEY]\n"
    "  defaults write KEY -string S | -bool true|false\n"
    "  defaults delete KEY                the app's defaults domain\n"
    "The root defaults to PLINDO_HOST_ROOT.\n";

// Returns 2 so a caller can tell a malformed command from a failed one, which fail() reports as 1.
int usage() {
    std::fputs(usageText, stderr);
    return 2;
}

int fail(const QString& message) {
    std::fprintf(stderr, "plindo-host: %s\n", qPrintable(message));
    return 1;
}

// Writes the UTF-8 bytes with fwrite instead of going through qPrintable's local 8-bit conversion,
// so JSON and defaults output keep non-ASCII text as it is.
void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Turns an update's result into a yes or no and prints the error's description to stderr when it
// failed; the handlers map true to 0 and false to 1.
bool applied(const Result<QJsonObject>& written) {
    if (!written)
        std::fprintf(stderr, "plindo-host: %s\n",
                     qPrintable(written.error().localizedDescription()));
    return written.ok();
}

// The home folders depend on the user named in the state, so the paths are rebuilt from a fresh
// read each time.
HostPaths pathsOf(const HostState& state) {
    return HostPaths(state.root(), state.read().value("user").toString());
}

// Signal 0 sends nothing and only checks that the process exists; EPERM means it exists but may
// not be signalled, so it still counts as alive. A pid of 0 or less, as a missing "appPid" reads,
// counts as not running.
bool processAlive(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Options may come in any order; --os-version needs a following value, and any unknown word
// returns usage before anything is created.
int init(HostState& state, QStringList args) {
    std::optional<QString> version;
    bool demo = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--demo")) {
            demo = true;
        } else if (option == QLatin1String("--os-version") && !args.isEmpty()) {
            version = args.takeFirst();
            static const QRegularExpression form(QStringLiteral("^\\d+(\\.\\d+){0,2}$"));
            if (!form.match(*version).hasMatch())
                return usage();
        } else {
            return usage();
        }
    }
    const HostRoot& root = state.root();
    if (!QDir().mkpath(root.path()))
        return fail(QStringLiteral("cannot create ") + root.path());
    // The update runs even when no version was given, and it sets osVersion only when one was;
    // pathsOf then reads the user name back from the state.
    if (!applied(state.update([&](QJsonObject& s) {
            if (version)
                s.insert("osVersion", *version);
        })))
        return 1;
    const HostPaths paths = pathsOf(state);
    // mkpath succeeds when a folder already exists, so init can be run again over an existing
    // root.
    for (const QString& dir :
         {paths.system(QStringLiteral("/usr/bin")), paths.temporaryDirectory(),
          paths.system(QStringLiteral("/Library/Caches")),
          paths.system(QStringLiteral("/Library/Application Support")),
          paths.home(QStringLiteral("Library/Preferences")), paths.applicationSupportDirectory(),
          paths.home(QStringLiteral("Library/Caches")), paths.home(QStringLiteral("Desktop"))}) {
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot create ") + dir);
    }
    const QString self = QCoreApplication::applicationFilePath();
    // Each tool name becomes a symbolic link to this executable. The old file is removed first
    // because QFile::link does not replace an existing one.
    for (const char* tool : {"killall", "ditto", "osascript", "dscl"}) {
        const QString link = paths.system(QStringLiteral("/usr/bin/") + QLatin1String(tool));
        QFile::remove(link);
        if (!QFile::link(self, link))
            return fail(QStringLiteral("cannot link ") + link);
    }
    if (demo)
        generateDemoSystem(root.path());
    return 0;
}

// Prepares defaults values for JSON. Byte arrays become Base64 text, and maps and lists are
// converted member by member so that byte arrays nested inside them are handled too. Every other
// value goes through QJsonValue::fromVariant.
QJsonValue jsonOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (value.typeId() == QMetaType::QVariantMap) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), jsonOf(it.value()));
        return object;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(jsonOf(item));
        return array;
    }
    return QJsonValue::fromVariant(value);
}

// Lists first the screens the app published under "screens", each with its system wallpaper added.
// It then adds every display that has an entry only under "displays", with null frame and scale.
int status(const HostState& state, const QStringList& args) {
    if (!args.isEmpty())
        return usage();
    const QJsonObject s = state.read();
    const QJsonObject wallpapers = s.value("displays").toObject();
    QJsonArray displays;
    QSet<QString> listed;
    // Display numbers are handled as decimal strings, the keys used under "displays". A display
    // with no wallpaper gets JSON null rather than an empty string.
    auto wallpaperOf = [&](const QString& number) {
        const QString url = HostDesktopPictures::systemWallpaperOf(s, number.toUInt());
        return url.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(url);
    };
    for (const QJsonValue& screen : s.value("screens").toArray()) {
        QJsonObject entry = screen.toObject();
        const QString number = QString::number(entry.value("number").toInteger());
        entry.insert("systemWallpaper", wallpaperOf(number));
        displays.append(entry);
        listed.insert(number);
    }
    // Displays the app has not published (it is not running) still show their wallpaper.
    for (auto it = wallpapers.begin(); it != wallpapers.end(); ++it) {
        if (listed.contains(it.key()))
            continue;
        displays.append(QJsonObject{{"number", it.key().toLongLong()},
                                    {"frame", QJsonValue::Null},
                                    {"scale", QJsonValue::Null},
                                    {"systemWallpaper", wallpaperOf(it.key())}});
    }
    const HostPaths paths = pathsOf(state);
    const PlistUserDefaults defaults(PlistUserDefaults::domainFile(paths));
    // appRunning is worked out now from the stored pid, so a pid left behind by an app that has
    // exited reports false.
    const qint64 pid = s.value("appPid").toInteger();
    const QJsonObject out{
        {"root", state.root().path()},
        {"osVersion", s.value("osVersion")},
        {"user", s.value("user")},
        {"generatedUID", s.value("generatedUID")},
        {"displays", displays},
        {"activationPolicy", s.value("activationPolicy")},
        {"loginItem", s.value("loginItem")},
        {"admin", s.value("admin")},
        {"agent", wallpaperAgentStatus(state.root().path())},
        {"defaultsDomain", jsonOf(defaults.values())},
        {"defaultsFile", defaults.filePath()},
        {"appRunning", processAlive(pid)},
        {"appPid", pid},
        {"wakeCount", s.value("wakeCount")},
        {"locked", s.value("locked")},
        {"onBattery", s.value("onBattery")},
        {"home", paths.homeDirectory()},
        {"temporaryDirectory", paths.temporaryDirectory()},
        {"killall", s.value("killall")},
    };
    print(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    return 0;
}

int wallpaper(HostState& state, const QStringList& args) {
    bool ok = false;
    if (args.size() != 2)
        return usage();
    // A negative or non-numeric display number fails toUInt and returns usage.
    const quint32 number = args[0].toUInt(&ok);
    if (!ok)
        return usage();
    const QFileInfo file(args[1]);
    if (!file.isFile())
        return fail(QStringLiteral("no such file: ") + args[1]);
    const QString url = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return applied(state.update([&](QJsonObject& s) {
        QJsonObject displays = s.value("displays").toObject();
        displays.insert(QString::number(number), QJsonObject{{"systemWallpaper", url}});
        s.insert("displays", displays);
    }))
               ? 0
               : 1;
}

int wake(HostState& state, const QStringList& args) {
    if (!args.isEmpty())
        return usage();
    // A missing wakeCount reads as 0, so the first wake stores 1.
    return applied(state.update(
               [](QJsonObject& s) { s.insert("wakeCount", s.value("wakeCount").toInteger() + 1); }))
               ? 0
               : 1;
}

// Sets the boolean state member `key` from "on" or "off".
int onOff(HostState& state, const char* key, const QStringList& args) {
    if (args.size() != 1 || (args[0] != QLatin1String("on") && args[0] != QLatin1String("off")))
        return usage();
    const bool on = args[0] == QLatin1String("on");
    return applied(state.update([&](QJsonObject& s) { s.insert(key, on); })) ? 0 : 1;
}

int admin(HostState& state, const QStringList& args) {
    // The answer is stored as text under "admin" and replaces any earlier answer.
    static const QStringList answers{"approve", "cancel", "fail"};
    if (args.size() != 1 || !answers.contains(args[0]))
        return usage();
    return applied(state.update([&](QJsonObject& s) { s.insert("admin", args[0]); })) ? 0 : 1;
}

// Checks the stored pid before signalling, so a missing or dead app gives a clear message; a
// failing kill is reported with strerror's text.
int quit(const HostState& state, const QStringList& args) {
    if (!args.isEmpty())
        return usage();
    const qint64 pid = state.read().value("appPid").toInteger();
    if (!processAlive(pid))
        return fail(QStringLiteral("the app is not running"));
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return 0;
}

// The old-style text the system's defaults tool prints.
QString describe(const QVariant& value, int indent) {
    const QString pad(indent * 4, QLatin1Char(' '));
    // Backslashes are escaped before quotes. In the other order, the backslash added in front of
    // each quote would be doubled again.
    auto quoted = [](const QString& text) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
        if (plain.match(text).hasMatch())
            return text;
        QString escaped = text;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QVariantMap: {
        QString out = QStringLiteral("{\n");
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out += pad + QStringLiteral("    ") + quoted(it.key()) + QStringLiteral(" = ") +
                   describe(it.value(), indent + 1) + QStringLiteral(";\n");
        return out + pad + QLatin1Char('}');
    }
    case QMetaType::QVariantList: {
        QString out = QStringLiteral("(\n");
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            out += pad + QStringLiteral("    ") + describe(list[i], indent + 1) +
                   (i + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        return out + pad + QLatin1Char(')');
    }
    case QMetaType::QByteArray:
        return QLatin1Char('{') + QString::fromLatin1(value.toByteArray().toHex()) +
               QLatin1Char('}');
    default:
        return indent == 0 ? value.toString() : quoted(value.toString());
    }
}

// read prints the whole domain or one key. delete and write report their result through
// lastWriteSucceeded. Reading or deleting a missing key prints the system tool's messages and
// returns 1, and any other shape returns usage.
int defaultsCommand(const HostState& state, const QStringList& args) {
    if (args.isEmpty())
        return usage();
    PlistUserDefaults defaults(PlistUserDefaults::domainFile(pathsOf(state)));
    const QString verb = args[0];
    if (verb == QLatin1String("read") && args.size() <= 2) {
        const QVariantMap values = defaults.values();
        if (args.size() == 1) {
            print(describe(values, 0) + QLatin1Char('\n'));
            return 0;
        }
        if (!values.contains(args[1])) {
            std::fprintf(stderr, "The domain/default pair of (%s, %s) does not exist\n",
                         qPrintable(PlistUserDefaults::domain), qPrintable(args[1]));
            return 1;
        }
        print(describe(values.value(args[1]), 0) + QLatin1Char('\n'));
        return 0;
    }
    if (verb == QLatin1String("delete") && args.size() == 2) {
        if (!defaults.values().contains(args[1])) {
            std::fprintf(stderr, "Domain (%s) not found.\nDefaults have not been changed.\n",
                         qPrintable(PlistUserDefaults::domain));
            return 1;
        }
        defaults.remove(args[1]);
        return defaults.lastWriteSucceeded() ? 0 : 1;
    }
    if (verb == QLatin1String("write") && args.size() == 4) {
        if (args[2] == QLatin1String("-string")) {
            defaults.setString(args[1], args[3]);
        } else if (args[2] == QLatin1String("-bool")) {
            // -bool accepts true, yes or 1 and false, no or 0, in any letter case. Any other word
            // returns usage and writes nothing.
            const QString b = args[3].toLower();
            if (b == QLatin1String("true") || b == QLatin1String("yes") || b == QLatin1String("1"))
                defaults.setBool(args[1], true);
            else if (b == QLatin1String("false") || b == QLatin1String("no") ||
                     b == QLatin1String("0"))
                defaults.setBool(args[1], false);
            else
                return usage();
        } else {
            return usage();
        }
        return defaults.lastWriteSucceeded() ? 0 : 1;
    }
    return usage();
}

} // namespace

// A tool called through ROOT/usr/bin/NAME takes ROOT as its host root, but only if ROOT has a
// state directory. Otherwise, or when it is called by a bare name, the root comes from the
// environment. For example, "/tmp/h/usr/bin/ditto" gives "/tmp/h" when "/tmp/h" has its state
// directory.
QString toolRoot(const QString& calledAs) {
    const QFileInfo info(calledAs);
    if (calledAs.contains(QLatin1Char('/'))) {
        QDir dir = info.absoluteDir(); // the link's folder, not its target's
        if (dir.dirName() == QLatin1String("bin") && dir.cdUp() &&
            dir.dirName() == QLatin1String("usr") && dir.cdUp() &&
            QFileInfo(HostRoot(dir.path()).stateDirectory()).isDir())
            return dir.path();
    }
    return HostRoot::fromEnvironment().path();
}

int controlMain(const QStringList& arguments) {
    QStringList args = arguments;
    QString root = qEnvironmentVariable("PLINDO_HOST_ROOT");
    // --root is recognized only as the very first argument, and it overrides PLINDO_HOST_ROOT.
    if (args.size() >= 2 && args[0] == QLatin1String("--root")) {
        root = args[1];
        args = args.mid(2);
    }
    if (root.isEmpty() || args.isEmpty())
        return usage();
    HostState state{HostRoot(root)};
    const QString command = args.takeFirst();
    if (command == QLatin1String("init"))
        return init(state, args);
    if (command == QLatin1String("status"))
        return status(state, args);
    if (command == QLatin1String("wallpaper"))
        return wallpaper(state, args);
    if (command == QLatin1String("wake"))
        return wake(state, args);
    if (command == QLatin1String("admin"))
        return admin(state, args);
    if (command == QLatin1String("lock"))
        return onOff(state, "locked", args);
    if (command == QLatin1String("battery"))
        return onOff(state, "onBattery", args);
    if (command == QLatin1String("quit"))
        return quit(state, args);
    if (command == QLatin1String("defaults"))
        return defaultsCommand(state, args);
    // desktop needs a GUI application object; under a plain QCoreApplication the qobject_cast
    // fails and usage is printed. The StandInDesktop lives on the stack for as long as the event
    // loop runs.
    if (command == QLatin1String("desktop") && args.isEmpty() &&
        qobject_cast<QGuiApplication*>(qApp)) {
        const StandInDesktop desktop(state);
        return QCoreApplication::exec();
    }
    return usage();
}

} // namespace plindo::host
