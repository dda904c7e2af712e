#pragma once

#include "platform/Paths.h"
#include "platform/ToolRunner.h"

namespace plindo::qt {

// Runs the system tools at their host paths (`Paths::system`, so "/usr/bin/killall" is the root's
// stand-in) with QProcess and no shell. Safe from any thread: each call has its own process.
class QtToolRunner : public ToolRunner {
public:
    explicit QtToolRunner(const Paths& paths);

    Result<ToolOutput> run(const QString& executable, const QStringList& arguments) override;
    void start(const QString& executable, const QStringList& arguments) override;

private:
    const Paths& paths_;
};

} // namespace plindo::qt
