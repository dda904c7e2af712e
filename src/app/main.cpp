#include "app/CommandLine.h"
#include "app/DesktopRenderer.h"
#include "app/InstanceAddress.h"
#include "app/InstanceClient.h"
#include "app/InstanceLock.h"
#include "app/InstanceServer.h"
#include "app/PlindoApp.h"
#include "app/PlindoApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Plindo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("plindo.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINDO_VERSION));
}

// Everything that needs no window: the version, the help and the commands to the running app.
int runWithoutWindow(const plindo::CommandLine& commandLine) {
    using Command = plindo::CommandLine::Command;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!commandLine.isValid()) {
        err << "plindo: " << commandLine.error << "\n" << plindo::CommandLine::usage();
        return 2;
    }
    if (commandLine.command == Command::version) {
        out << "plindo " << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    if (commandLine.command == Command::help) {
        out << plindo::CommandLine::usage();
        return 0;
    }
    const auto address = plindo::InstanceAddress::fromEnvironment();
    if (!address) {
        err << address.error().localizedDescription() << Qt::endl;
        return 1;
    }
    return plindo::InstanceClient(address->socketPath(), address->lockPath())
        .run(commandLine, out, err);
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const plindo::CommandLine early = plindo::CommandLine::parse(arguments);
    if (early.command == plindo::CommandLine::Command::renderDesktop) {
        QGuiApplication renderer(argc, argv);
        nameApplication();
        return plindo::DesktopRenderer::run();
    }
    // A command decides at once, without a display; anything else may hold Qt's own options.
    if (early.command != plindo::CommandLine::Command::launch) {
        QCoreApplication core(argc, argv);
        nameApplication();
        return runWithoutWindow(early);
    }

    // On Wayland the canvas's windows take the layer shell's role instead of a toplevel's; Qt makes
    // no toplevel for a window that bypasses the window manager only when this is set before it
    // starts. It changes nothing for the other windows, nor on X11.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"))
        qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    plindo::PlindoApplication application(argc, argv);
    nameApplication();
    // Plindo lives in the menu bar: hiding or closing its window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Read again now that Qt has taken its own options (-platform, -display, ...) out.
    const plindo::CommandLine commandLine = plindo::CommandLine::parse(application.arguments());
    if (!commandLine.isValid() || commandLine.command != plindo::CommandLine::Command::launch)
        return runWithoutWindow(commandLine);

    const auto address = plindo::InstanceAddress::fromEnvironment();
    if (!address) {
        QTextStream(stderr) << "Plindo: " << address.error().localizedDescription() << Qt::endl;
        return 1;
    }
    // One app per session, decided before anything is applied: a second start only brings the
    // running app's window forward (a second launch at login does nothing at all).
    plindo::InstanceLock lock(address->lockPath());
    if (!lock.tryAcquire()) {
        if (commandLine.launchedAtLogin)
            return 0;
        QTextStream out(stdout);
        QTextStream err(stderr);
        return plindo::InstanceClient(address->socketPath(), address->lockPath())
            .run(commandLine, out, err);
    }

    plindo::PlindoApp app(application);
    // Declared after the app so that it closes its connections only once the app has quit.
    plindo::InstanceServer server(app.instanceCommands(), app.scheduler());
    if (const auto listening = server.listen(address->socketPath()); !listening)
        qWarning().noquote() << "Plindo:" << listening.error().localizedDescription();
    return app.run();
}
