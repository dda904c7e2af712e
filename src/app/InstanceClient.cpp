/*
 * Runs one command-line request against the running app from a short-lived process. `run` turns
 * the parsed command into a JSON request with `requestFor`. `send` delivers it over the local
 * socket and reads one reply line, and `present` prints the reply and picks the exit status.
 * `send` uses the instance lock to tell an app that is still starting from one that is not
 * running.
 */
#include "app/InstanceClient.h"

#include "app/InstanceLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTextStream>
#include <QThread>

namespace plindo {

InstanceClient::InstanceClient(QString socketPath, QString lockPath)
    : socketPath_(std::move(socketPath)), lockPath_(std::move(lockPath)) {}

QJsonObject InstanceClient::requestFor(const CommandLine& commandLine,
                                       const QString& workingDirectory) {
    using Command = CommandLine::Command;
    switch (commandLine.command) {
    case Command::apply: {
        const QDir base(workingDirectory);
        // A side not given is sent empty: the app keeps that side's saved file.
        auto full = [&base](const QString& file) {
            // Relative files are made absolute from the caller's folder, as the server refuses
            // relative paths: "pics/../a.png" from "/home/u" becomes "/home/u/a.png".
            return file.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(file));
        };
        return QJsonObject{{"command", "apply"},
                           {"desktop", full(commandLine.desktopFile)},
                           {"lock", full(commandLine.lockFile)}};
    }
    case Command::status:
        return QJsonObject{{"command", "status"}};
    case Command::quit:
        return QJsonObject{{"command", "quit"}};
    // Any other command, including a plain launch, asks the app to show its window.
    default:
        return QJsonObject{{"command", "show"}};
    }
}

int InstanceClient::present(CommandLine::Command command, const Result<QJsonObject>& answer,
                            QTextStream& out, QTextStream& err) {
    // A failed exchange and a refusal from the app both go to `err`, with status 1.
    if (!answer) {
        err << answer.error().localizedDescription() << Qt::endl;
        return 1;
    }
    const QJsonObject& reply = answer.value();
    if (!reply.value("ok").toBool()) {
        err << reply.value("error").toString() << Qt::endl;
        return 1;
    }
    if (command == CommandLine::Command::apply)
        out << reply.value("message").toString() << Qt::endl;
    else if (command == CommandLine::Command::status)
        out << QJsonDocument(reply.value("status").toObject()).toJson(QJsonDocument::Indented);
    out.flush();
    return 0;
}

Result<QJsonObject> InstanceClient::send(const QJsonObject& request) const {
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(2000))
            break;
        // The socket is not accepting connections yet. If nobody holds the lock, no app will
        // appear; while one does, the client retries every 100 ms until 30 seconds have passed,
        // and each attempt itself waits up to 2 seconds.
        if (!InstanceLock::isHeld(lockPath_))
            return Error::platform(notRunningText());
        if (waited.elapsed() > startupWaitMs)
            return Error::platform(QStringLiteral("Plindo did not answer."));
        socket.abort();
        QThread::msleep(100);
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.waitForBytesWritten(answerWaitMs);

    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs)) {
            // The app may close right after its answer; the wait then reports failure even though
            // the line is already buffered.
            if (socket.canReadLine())
                break;
            return Error::platform(QStringLiteral("Plindo did not answer."));
        }
    }
    const QJsonDocument document = QJsonDocument::fromJson(socket.readLine());
    if (!document.isObject())
        return Error::platform(QStringLiteral("Plindo did not answer."));
    if (request.value("command").toString() == QLatin1String("quit") &&
        document.object().value("ok").toBool()) {
        // After an accepted "quit", drains the connection until the app closes it, which marks the
        // end of its quitting.
        while (socket.state() != QLocalSocket::UnconnectedState &&
               socket.waitForReadyRead(answerWaitMs)) {
            socket.readAll();
        }
    }
    return document.object();
}

int InstanceClient::run(const CommandLine& commandLine, QTextStream& out, QTextStream& err) const {
    const QJsonObject request = requestFor(commandLine, QDir::currentPath());
    const Result<QJsonObject> answer = send(request);
    return present(commandLine.command, answer, out, err);
}

} // namespace plindo
