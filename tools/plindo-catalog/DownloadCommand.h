#pragma once

#include <QString>

// `plindo-catalog --root DIR --download ID`: downloads one catalog entry through the download
// center, shows progress on standard error and prints the local file. Returns the exit status.
int runDownloadCommand(const QString& root, const QString& id);
