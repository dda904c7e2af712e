#include "DownloadCommand.h"

#include <cstdio>

int runDownloadCommand(const QString& root, const QString& id) {
    Q_UNUSED(root);
    Q_UNUSED(id);
    std::fputs("download not available\n", stderr);
    return 1;
}
