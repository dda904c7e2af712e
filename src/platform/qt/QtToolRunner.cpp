/*
 * Runs system tools at the path paths_.system gives. run waits for the tool and collects its exit
 * status and both output streams. start launches it detached, with all three standard streams on
 * the null device.
 */
#include "platform/qt/QtToolRunner.h"

#include <QProcess>

namespace plindo::qt {

QtToolRunner::QtToolRunner(const Paths& paths) : paths_(paths) {}

Result<ToolOutput> QtToolRunner::run(const QString& executable, const QStringList& arguments) {
    QProcess process;
    process.setProgram(paths_.system(executable));
    process.setArguments(arguments);
    // Standard input is the null device, so a tool that reads it sees end of file at once instead
    // of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return Error::platform(process.errorString());
    // The tool may wait for a person (the administrator prompt): no time limit.
    process.waitForFinished(-1);
    ToolOutput output;
    // A crash or kill reports status -1, since the exit code then carries no result.
    output.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.standardOutput = process.readAllStandardOutput();
    output.standardError = process.readAllStandardError();
    return output;
}

void QtToolRunner::start(const QString& executable, const QStringList& arguments) {
    QProcess process;
    process.setProgram(paths_.system(executable));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace plindo::qt
