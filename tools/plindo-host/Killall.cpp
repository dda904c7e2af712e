#include "HostTools.h"

namespace plindo::host {

int killallMain(const QString& root, const QStringList& arguments) {
    Q_UNUSED(arguments);
    restartWallpaperAgent(root);
    return 0;
}

} // namespace plindo::host
