#pragma once

#include "platform/Host.h"

#include <QStringList>
#include <memory>

namespace plindo {

// What the running session is, read from the environment (PLINDO_HOST_ROOT aside, which the
// stand-in reads itself), Qt's platform and the command line's `--desktop NAME`.
HostSession currentSession(const QStringList& arguments);

// The first host in the chooser's list that accepts `session`, built with `needs`.
std::unique_ptr<Host> chooseHost(const HostSession& session, HostNeeds needs);

} // namespace plindo
