#include "HostTools.h"
#include "platform/standin/HostState.h"

#include <QJsonArray>
#include <cstdio>

namespace plindo::host {

namespace {

// The wallpaper agent's processes, as the app names them when it restarts the agent.
const QStringList agentProcesses{
    QStringLiteral("Wallpaper"),
    QStringLiteral("WallpaperAgent"),
    QStringLiteral("WallpaperAerialsExtension"),
    QStringLiteral("WallpaperImageExtension"),
    QStringLiteral("WallpaperLegacyExtension"),
};

} // namespace

int killallMain(const QString& root, const QStringList& arguments) {
    if (arguments.isEmpty()) {
        std::fputs("usage: killall [-SIGNAL] NAME...\n", stderr);
        return 2;
    }
    HostState state{HostRoot(root)};
    // Each call is stored as its own inner array, e.g. ["-9","WallpaperAgent"], so separate calls
    // stay apart in the state.
    const auto written = state.update([&](QJsonObject& s) {
        QJsonArray calls = s.value("killall").toArray();
        calls.append(QJsonArray::fromStringList(arguments));
        s.insert("killall", calls);
    });
    // If the state cannot be written, the call fails with status 1 before any agent restart.
    if (!written) {
        std::fprintf(stderr, "killall: %s\n", qPrintable(written.error().localizedDescription()));
        return 1;
    }
    bool agent = false;
    for (const QString& argument : arguments)
        agent = agent || agentProcesses.contains(argument);
    // A call that names none of the agent's processes fails with status 1, as killall does when
    // nothing matches.
    if (!agent) {
        std::fputs("No matching processes belonging to you were found\n", stderr);
        return 1;
    }
    restartWallpaperAgent(root);
    return 0;
}

} // namespace plindo::host
