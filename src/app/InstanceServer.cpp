#include "app/InstanceServer.h"

#include "app/InstanceCommands.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace plindo {

namespace {

// Set on a connection once its request is read: it is being answered and is no longer idle.
const char* const answering = "plindoAnswering";

// True when the process at the other end runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace

InstanceServer::InstanceServer(InstanceCommands& commands, Scheduler& scheduler, QObject* parent)
    : QObject(parent), commands_(commands), scheduler_(scheduler) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() {
    server_.close();
}

Result<void> InstanceServer::listen(const QString& path) {
    QLocalServer::removeServer(path);
    if (!server_.listen(path))
        return Error::platform(QStringLiteral("Could not listen at %1: %2")
                                   .arg(QDir::toNativeSeparators(path), server_.errorString()));
    return {};
}

QJsonObject InstanceServer::failure(const QString& text) {
    return QJsonObject{{"ok", false}, {"error", text}};
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Held by the socket: a connection that has gone takes its time-out with it.
        scheduler_.after(idleTimeout, socket, [socket] {
            if (!socket->property(answering).toBool())
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket) {
    if (socket->property(answering).toBool())
        return; // one request per connection; anything after it is ignored
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxRequestBytes + 1);
    socket->setProperty(answering, true);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply(socket, failure(QStringLiteral("The request is not understood.")));
        socket->disconnectFromServer();
        return;
    }
    answer(socket, document.object());
}

QCoro::Task<void> InstanceServer::answer(QPointer<QLocalSocket> socket, QJsonObject request) {
    const QString command = request.value("command").toString();
    if (command == QLatin1String("status")) {
        reply(socket, QJsonObject{{"ok", true}, {"status", commands_.status()}});
    } else if (command == QLatin1String("show")) {
        commands_.showWindow();
        reply(socket, QJsonObject{{"ok", true}});
    } else if (command == QLatin1String("quit")) {
        reply(socket, QJsonObject{{"ok", true}});
        // The connection stays open: it closes when the process has finished quitting.
        commands_.quit();
        co_return;
    } else if (command == QLatin1String("apply")) {
        const QString desktop = request.value("desktop").toString();
        const QString lock = request.value("lock").toString();
        // An empty side keeps the saved one; a side that is given must be a full path.
        const auto given = [](const QString& path) {
            return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
        };
        if ((!desktop.isEmpty() && !QDir::isAbsolutePath(desktop)) ||
            (!lock.isEmpty() && !QDir::isAbsolutePath(lock)) ||
            (desktop.isEmpty() && lock.isEmpty())) {
            reply(socket, failure(QStringLiteral("apply needs the full path of each file.")));
        } else {
            QCoro::Task<Result<QString>> applying = commands_.apply(given(desktop), given(lock));
            const Result<QString> result = co_await applying;
            if (!socket)
                co_return;
            reply(socket, result ? QJsonObject{{"ok", true}, {"message", result.value()}}
                                 : failure(result.error().localizedDescription()));
        }
    } else {
        reply(socket, failure(QStringLiteral("Unknown command: ") + command));
    }
    if (socket)
        socket->disconnectFromServer();
}

void InstanceServer::reply(QLocalSocket* socket, const QJsonObject& message) {
    if (!socket)
        return;
    socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    // Written out now: after a quit the event loop may not turn again before the process ends.
    socket->flush();
}

} // namespace plindo
