// plindo-host: the host's control tool, and the stand-ins for the system tools it links into a
// root's usr/bin, told apart by the name the binary was called as.
#include "HostControl.h"
#include "HostTools.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // Only the stand-in desktop draws; every other command runs without a display.
    const int command = argc >= 3 && std::strcmp(argv[1], "--root") == 0 ? 3 : 1;
    const bool draws = argc > command && std::strcmp(argv[command], "desktop") == 0;
    std::unique_ptr<QCoreApplication> app = draws ? std::make_unique<QGuiApplication>(argc, argv)
                                                  : std::make_unique<QCoreApplication>(argc, argv);
    QStringList arguments = app->arguments();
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
    // A root whose name is not UTF-8 would silently become another folder (its undecodable bytes
    // replaced on the way to text), so it is refused.
    const char* root = argc >= 3 && std::strcmp(argv[1], "--root") == 0
                           ? argv[2]
                           : std::getenv("PLINDO_HOST_ROOT");
    if (root && !QByteArrayView(root).isValidUtf8()) {
        std::fputs("plindo-host: the root folder's name is not valid UTF-8; use a folder whose "
                   "name is\n",
                   stderr);
        return 2;
    }
    return controlMain(arguments);
}
