#include "HostTools.h"

namespace plindo::host {

int osascriptMain(const QString& root, const QStringList& arguments) {
    Q_UNUSED(root);
    Q_UNUSED(arguments);
    return 1;
}

} // namespace plindo::host
