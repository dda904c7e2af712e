#include "HostTools.h"

namespace plindo::host {

void restartWallpaperAgent(const QString& root) {
    Q_UNUSED(root);
}

QJsonObject wallpaperAgentStatus(const QString& root) {
    Q_UNUSED(root);
    return {};
}

} // namespace plindo::host
