/*
 * Talks to sway over two local-socket connections. `requests_` carries blocking request/reply
 * pairs through `exchange`, and `events_` carries the subscribed stream that `readEvents` parses.
 * Each connection has its own buffer, fed to SwayIpcMessage::take. `exchange` connects lazily,
 * writes the encoded message, and reads until a reply of the same type arrives or the shared
 * deadline passes. `subscribe` runs `exchange` on `events_` with `subscribing_` set, so the
 * readyRead handler does not steal its reply.
 */
#include "platform/wlroots/SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>

namespace plindo::wlroots {

namespace {

// One budget covers connecting, writing, and the whole wait for a reply.
constexpr int replyTimeoutMs = 3000;

Error failure(const QString& what) {
    return Error::platform(QStringLiteral("sway did not answer: ") + what);
}

} // namespace

SwayIpc::SwayIpc(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
    connect(&events_, &QLocalSocket::readyRead, this, &SwayIpc::readEvents);
    // Partial bytes from the dead connection would otherwise be read as the front of the next
    // connection's stream.
    connect(&events_, &QLocalSocket::disconnected, this, [this] {
        eventBuffer_.clear();
        emit disconnected();
    });
}

SwayIpc::~SwayIpc() {
    // The sockets close as they go, after the buffers: nothing of this object may hear of it.
    events_.disconnect(this);
    requests_.disconnect(this);
}

QString SwayIpc::socketFromEnvironment() {
    return qEnvironmentVariable("SWAYSOCK");
}

QString SwayIpc::quoted(const QString& argument) {
    // The backslash is escaped first so the escapes added for quotes are not doubled: a"b\c
    // becomes "a\"b\\c".
    QString text = argument;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

Result<void> SwayIpc::connectSocket(QLocalSocket& socket) {
    // A live connection is reused; otherwise `abort` resets any stale or half-open state before
    // reconnecting.
    if (socket.state() == QLocalSocket::ConnectedState)
        return Result<void>::success();
    if (socketPath_.isEmpty())
        return Error::platform(
            QStringLiteral("sway's IPC socket is not known (SWAYSOCK is unset)."));
    socket.abort();
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(replyTimeoutMs))
        return failure(socket.errorString());
    return Result<void>::success();
}

Result<SwayIpcMessage> SwayIpc::exchange(QLocalSocket& socket, QByteArray& buffer,
                                         const SwayIpcMessage& message) {
    if (Result<void> connected = connectSocket(socket); !connected)
        return connected.error();
    // Leftovers from an earlier exchange that gave up would otherwise be taken for this reply.
    buffer.clear();
    socket.write(message.encoded());
    // A false return with nothing left to write still means the bytes went out.
    if (!socket.waitForBytesWritten(replyTimeoutMs) && socket.bytesToWrite() > 0)
        return failure(socket.errorString());
    QDeadlineTimer deadline(replyTimeoutMs);
    SwayIpcMessage reply;
    while (true) {
        // What is already buffered is parsed first, so several messages read at once are each
        // handled before waiting again.
        switch (SwayIpcMessage::take(buffer, reply)) {
        case SwayIpcMessage::Read::message:
            // An event on a request connection is not the reply (none is subscribed there).
            if (reply.type == message.type)
                return reply;
            continue;
        case SwayIpcMessage::Read::corrupt:
            socket.abort();
            return failure(QStringLiteral("a reply that is not sway's"));
        case SwayIpcMessage::Read::incomplete:
            break;
        }
        // The wait shrinks with the deadline's remaining time. Aborting drops a connection holding
        // a half-read reply, so the next call reconnects cleanly.
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            socket.abort();
            return failure(socket.errorString());
        }
        buffer.append(socket.readAll());
    }
}

Result<QJsonDocument> SwayIpc::request(quint32 type, const QByteArray& payload) {
    Result<SwayIpcMessage> reply = exchange(requests_, requestBuffer_, {type, payload});
    if (!reply)
        return reply.error();
    QJsonParseError error{};
    QJsonDocument json = QJsonDocument::fromJson(reply->payload, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(error.errorString());
    return json;
}

Result<void> SwayIpc::command(const QString& command) {
    Result<QJsonDocument> reply = request(SwayIpcMessage::runCommand, command.toUtf8());
    if (!reply)
        return reply.error();
    // run_command answers with one object per command. A reply that is not an array gives no
    // entries and so counts as success.
    for (const QJsonValue& result : reply->array()) {
        const QJsonObject object = result.toObject();
        if (!object.value(QLatin1String("success")).toBool())
            return Error::platform(
                QStringLiteral("sway refused “%1”: %2")
                    .arg(command, object.value(QLatin1String("error")).toString()));
    }
    return Result<void>::success();
}

Result<void> SwayIpc::subscribe(const QStringList& events) {
    // The wait inside `exchange` fires readyRead on `events_`; this flag makes `readEvents` leave
    // those bytes to the subscription.
    subscribing_ = true;
    const QByteArray payload =
        QJsonDocument(QJsonArray::fromStringList(events)).toJson(QJsonDocument::Compact);
    Result<SwayIpcMessage> reply =
        exchange(events_, eventBuffer_, {SwayIpcMessage::subscribe, payload});
    subscribing_ = false;
    if (!reply)
        return reply.error();
    if (!QJsonDocument::fromJson(reply->payload).object().value(QLatin1String("success")).toBool())
        return Error::platform(QStringLiteral("sway refused the subscription to its events."));
    // Events that came with the reply.
    readEvents();
    return Result<void>::success();
}

void SwayIpc::readEvents() {
    if (subscribing_)
        return; // the subscription's own wait reads the stream
    eventBuffer_.append(events_.readAll());
    SwayIpcMessage message;
    while (true) {
        switch (SwayIpcMessage::take(eventBuffer_, message)) {
        case SwayIpcMessage::Read::message:
            // Replies on the event connection lack the event bit and are dropped here.
            if (message.type & SwayIpcMessage::eventBit)
                emit event(message.type, QJsonDocument::fromJson(message.payload).object());
            continue;
        case SwayIpcMessage::Read::corrupt:
            // A stream that is not sway's cannot be resynchronised, so the connection is dropped.
            events_.abort();
            return;
        case SwayIpcMessage::Read::incomplete:
            return;
        }
    }
}

} // namespace plindo::wlroots
