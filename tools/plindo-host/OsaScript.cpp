#include "HostTools.h"
#include "OsaScriptParser.h"
#include "platform/standin/HostState.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace plindo::host {

int osascriptMain(const QString& root, const QStringList& arguments) {
    if (arguments.size() != 2 || arguments[0] != QLatin1String("-e")) {
        std::fputs("osascript: this host runs only: osascript -e 'do shell script \"...\" with "
                   "administrator privileges'\n",
                   stderr);
        return 1;
    }
    const std::optional<QString> command = parseDoShellScript(arguments[1]);
    if (!command) {
        std::fputs("osascript: syntax error: this host runs only one `do shell script \"...\" with "
                   "administrator privileges` statement. (-2741)\n",
                   stderr);
        return 1;
    }

    // The administrator prompt's answer stands in for the person at the keyboard.
    const QString answer = HostState(HostRoot(root)).read().value("admin").toString();
    // "cancel" gives the user-cancelled error (-128); any other value except "approve", including
    // a missing one, gives the wrong-password error.
    if (answer == QLatin1String("cancel")) {
        std::fputs("execution error: User canceled. (-128)\n", stderr);
        return 1;
    }
    if (answer != QLatin1String("approve")) {
        std::fputs("execution error: The administrator user name or password was incorrect. "
                   "(-60007)\n",
                   stderr);
        return 1;
    }

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The command's own tools (dscl and friends) are the root's stand-ins.
    environment.insert(QStringLiteral("PATH"), HostRoot(root).system(QStringLiteral("/usr/bin")) +
                                                   QLatin1Char(':') +
                                                   environment.value(QStringLiteral("PATH")));
    // The child tools also get the root explicitly, so they resolve to this same root.
    environment.insert(QStringLiteral("PLINDO_HOST_ROOT"), HostRoot(root).path());
    shell.setProcessEnvironment(environment);
    // The command's output goes straight to this process's stdout and stderr. Its input is the
    // null device, so it can never block waiting on the terminal.
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), *command});
    if (!shell.waitForStarted(-1)) {
        std::fprintf(stderr, "execution error: %s (-10004)\n", qPrintable(shell.errorString()));
        return 1;
    }
    // A timeout of -1 waits for as long as the command runs.
    shell.waitForFinished(-1);
    // After a crash exitCode() is not meaningful, so status 1 is reported instead.
    if (shell.exitStatus() != QProcess::NormalExit)
        return 1;
    return shell.exitCode();
}

} // namespace plindo::host
