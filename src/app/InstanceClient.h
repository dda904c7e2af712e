#pragma once

#include "app/CommandLine.h"
#include "platform/Result.h"

#include <QJsonObject>
#include <QString>

class QTextStream;

namespace plindo {

class InstanceAddress;

// The command line's end: sends one request to the running app and waits for its answer. It
// blocks (it is the whole of a short-lived process) and needs no event loop. When no app listens
// but one holds the instance lock, that app is still starting and the client keeps trying for a
// while; when none holds it, Plindo is not running.
class InstanceClient {
public:
    static constexpr int startupWaitMs = 30000;
    static constexpr int answerWaitMs = 300000; // an apply may wait for a large picture or a prompt

    InstanceClient(QString socketPath, QString lockPath);

    // The request for a client command; relative files are taken from `workingDirectory`.
    static QJsonObject requestFor(const CommandLine& commandLine, const QString& workingDirectory);
    // Prints the answer as the command's output and gives the exit status.
    static int present(CommandLine::Command command, const Result<QJsonObject>& answer,
                       QTextStream& out, QTextStream& err);

    // Sends `request` and returns the answer. After a "quit" it also waits until the app has
    // closed the connection, which it does once it has finished quitting.
    Result<QJsonObject> send(const QJsonObject& request) const;

    // The whole of a client process: request, answer, output; returns the exit status.
    int run(const CommandLine& commandLine, QTextStream& out, QTextStream& err) const;

    static QString notRunningText() { return QStringLiteral("Plindo is not running."); }

private:
    QString socketPath_;
    QString lockPath_;
};

} // namespace plindo
