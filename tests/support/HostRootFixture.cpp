/*
 * Runs the built host tool as a child process against a per-test root inside a temporary folder,
 * initialising that root in the constructor. Every call blocks until the child exits and returns
 * its exit status and both output streams.
 */
#include "support/HostRootFixture.h"

#include <QJsonDocument>
#include <QProcess>

namespace plindo::test {

HostRootFixture::HostRootFixture(const QStringList& initArguments) {
    root_ = dir_.path() + QStringLiteral("/root");
    control(QStringList{QStringLiteral("init")} + initArguments);
}

QString HostRootFixture::toolPath() {
    return qEnvironmentVariable("PLINDO_BINARY_DIR") +
           QStringLiteral("/tools/plindo-host/plindo-host");
}

ProcessResult HostRootFixture::run(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ProcessResult result;
    // If the program cannot start, the result keeps status -1 and empty output.
    if (!process.waitForStarted(-1))
        return result;
    process.waitForFinished(-1);
    // A child that crashed also reports -1, because its exit code has no meaning after an abnormal
    // exit.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

ProcessResult HostRootFixture::control(const QStringList& arguments) const {
    return run(toolPath(), QStringList{QStringLiteral("--root"), root_} + arguments);
}

ProcessResult HostRootFixture::tool(const QString& name, const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PLINDO_HOST_ROOT"));
    return run(path(QStringLiteral("usr/bin/") + name), arguments, environment);
}

QJsonObject HostRootFixture::status() const {
    // Empty or unparsable output gives an empty object, because fromJson returns a null document.
    return QJsonDocument::fromJson(control({QStringLiteral("status")}).out).object();
}

} // namespace plindo::test
