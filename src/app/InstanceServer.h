#pragma once

#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QLocalServer>
#include <QPointer>
#include <chrono>

class QLocalSocket;

namespace plindo {

class InstanceCommands;
class Scheduler;

// The running app's end of the command line: a local socket that takes one request per connection,
// a JSON object on one line ({"command": "apply"|"status"|"quit"|"show", ...}), and answers with
// one line ({"ok": true, ...} or {"ok": false, "error": text}). Only processes of the same user are
// served: the socket is made for the user alone and each peer's credentials are checked. After
// answering "quit" the connection stays open until the process ends, so the caller can tell when
// the desktop has been given back. A connection that has not sent a whole request within
// `idleTimeout`, or sends more than `maxRequestBytes` without one, is closed, so that a silent
// client holds nothing for long. Main thread only.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestBytes = 64 * 1024;
    static constexpr std::chrono::seconds idleTimeout{5};

    InstanceServer(InstanceCommands& commands, Scheduler& scheduler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at `path`, replacing a socket an earlier app left behind; the caller holds the
    // instance lock, so no live app can be listening there.
    Result<void> listen(const QString& path);

    // The answer that reports a failure with its text.
    static QJsonObject failure(const QString& text);

private:
    void accept();
    void read(QLocalSocket* socket);
    QCoro::Task<void> answer(QPointer<QLocalSocket> socket, QJsonObject request);
    static void reply(QLocalSocket* socket, const QJsonObject& message);

    InstanceCommands& commands_;
    Scheduler& scheduler_;
    QLocalServer server_;
};

} // namespace plindo
