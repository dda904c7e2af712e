#include "HostTools.h"

#include <cstdio>

namespace plindo::host {

int dittoMain(const QString& root, const QStringList& arguments) {
    Q_UNUSED(root);
    Q_UNUSED(arguments);
    std::fputs("ditto: not available\n", stderr);
    return 1;
}

} // namespace plindo::host
