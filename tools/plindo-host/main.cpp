// plindo-host: the host's control tool, and the stand-ins for the system tools it links into a
// root's usr/bin, told apart by the name the binary was called as.
#include "HostControl.h"
#include "HostTools.h"

#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const QString calledAs = arguments.takeFirst();
    const QString name = QFileInfo(calledAs).fileName();
    using namespace plindo::host;
    if (name == QLatin1String("ditto"))
        return dittoMain(toolRoot(calledAs), arguments);
    if (name == QLatin1String("osascript"))
        return osascriptMain(toolRoot(calledAs), arguments);
    if (name == QLatin1String("dscl"))
        return dsclMain(toolRoot(calledAs), arguments);
    if (name == QLatin1String("killall"))
        return killallMain(toolRoot(calledAs), arguments);
    return controlMain(arguments);
}
