#pragma once

#include "platform/Result.h"
#include "platform/wlroots/SwayIpcMessage.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

namespace plindo::wlroots {

// A client of sway's IPC socket. Requests wait for their reply on the calling thread (a local
// socket that sway answers at once; a few seconds at most); events arrive on a second connection
// and are delivered through `event`. Main thread only.
class SwayIpc : public QObject {
    Q_OBJECT
public:
    explicit SwayIpc(QString socketPath, QObject* parent = nullptr);
    ~SwayIpc() override;

    // sway names its socket in SWAYSOCK for the programs it starts; empty outside sway.
    static QString socketFromEnvironment();
    const QString& socketPath() const { return socketPath_; }

    // Sends one request and gives the reply's JSON.
    Result<QJsonDocument> request(quint32 type, const QByteArray& payload = {});
    // Runs a sway command (several may be joined with ';'); fails with sway's own words for the
    // first that failed.
    Result<void> command(const QString& command);

    // Starts listening for these events ("output", "window", "workspace", ...). The subscription
    // ends with the connection; `disconnected` then says so.
    Result<void> subscribe(const QStringList& events);

    // Quotes `argument` for a sway command: inside double quotes, with `"` and `\` escaped, so no
    // ';' or ',' in it ends the command.
    static QString quoted(const QString& argument);

signals:
    void event(quint32 type, const QJsonObject& body);
    void disconnected();

private:
    Result<void> connectSocket(QLocalSocket& socket);
    Result<SwayIpcMessage> exchange(QLocalSocket& socket, QByteArray& buffer,
                                    const SwayIpcMessage& message);
    void readEvents();

    QString socketPath_;
    QLocalSocket requests_;
    QByteArray requestBuffer_;
    QLocalSocket events_;
    QByteArray eventBuffer_;
    bool subscribing_ = false;
};

} // namespace plindo::wlroots
