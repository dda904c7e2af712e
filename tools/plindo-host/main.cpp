#include "HostTools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace plindo::host;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const QString called = QFileInfo(arguments.takeFirst()).fileName();
    const QString root = qEnvironmentVariable("PLINDO_HOST_ROOT");
    if (called == QLatin1String("ditto"))
        return dittoMain(root, arguments);
    if (called == QLatin1String("osascript"))
        return osascriptMain(root, arguments);
    if (called == QLatin1String("dscl"))
        return dsclMain(root, arguments);
    if (called == QLatin1String("killall"))
        return killallMain(root, arguments);
    std::fputs("usage: plindo-host [--root DIR] COMMAND\n", stderr);
    return 2;
}
