#pragma once

#include <QString>
#include <QStringList>

namespace plindo::host {

// `plindo-host [--root DIR] COMMAND ...`: the control tool. Takes the arguments after the program
// name; the root defaults to PLINDO_HOST_ROOT. Returns the exit status (2 for malformed arguments).
int controlMain(const QStringList& arguments);

// The root a stand-in tool was called in: "<root>/usr/bin/<tool>" gives <root> when it holds a host
// state folder; otherwise PLINDO_HOST_ROOT.
QString toolRoot(const QString& calledAs);

} // namespace plindo::host
