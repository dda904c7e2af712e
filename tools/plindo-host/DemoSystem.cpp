#include "HostTools.h"

namespace plindo::host {

void generateDemoSystem(const QString& root) {
    Q_UNUSED(root);
}

} // namespace plindo::host
