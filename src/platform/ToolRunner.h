#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plindo {

struct ToolOutput {
    int status = 0; // the termination status; 0 is success
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the system's tools by their system path ("/usr/bin/osascript"); no shell is involved.
// Safe to call from any thread. Abstract so tests can record calls and script answers.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;

    // Runs the tool and waits for it to exit. A launch failure (missing, not executable) is the
    // error; any exit status, zero or not, is a `ToolOutput`.
    virtual Result<ToolOutput> run(const QString& executable, const QStringList& arguments) = 0;

    // Starts the tool and goes on; how it ends is never known. Launch failures are ignored.
    virtual void start(const QString& executable, const QStringList& arguments) = 0;
};

} // namespace plindo
