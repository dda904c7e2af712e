#pragma once

#include "support/LoopbackCertificates.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <optional>

namespace plindo::test {

// An HTTPS server on 127.0.0.1 for downloads in tests, benchmarks and the demo. It runs on a thread
// of its own, so it answers while the calling thread is blocked or busy. Each request gets the
// response set for its path (404 for any other path) and the connection is closed after it.
// Thread-safe: responses may be set and counts read from any thread while it runs.
class LoopbackHttpsServer {
public:
    // How a response's body ends.
    enum class Ending {
        complete, // the whole body, then close
        cutShort, // Content-Length of the whole body, only `sendBytes` of it, then close
        stall,    // Content-Length of the whole body, only `sendBytes` of it, then silence
        noLength, // no Content-Length: the whole body, then close
        // No Content-Length, only `sendBytes` of the body, then silence.
        noLengthStall,
        // No Content-Length, only `sendBytes` of the body, then a clean TLS close (close_notify).
        noLengthCutShort,
        // No Content-Length, only `sendBytes` of the body, then the TCP connection closes without
        // the TLS close_notify.
        noLengthDropped,
    };

    struct Response {
        int status = 200;
        QByteArray body; // the body, unless `file` is set
        QString file;    // a file streamed from disk as the body, for large bodies
        Ending ending = Ending::complete;
        qint64 sendBytes = 0; // for `cutShort`, the stalls and the `noLength` cuts
        // At most this many body bytes a second (0: as fast as the socket takes them), so that a
        // client's progress can be watched on loopback.
        qint64 bytesPerSecond = 0;
        QByteArray contentType = "application/octet-stream";
    };

    // Listens on 127.0.0.1 at `port` (0: any free port). Check `isListening()`.
    explicit LoopbackHttpsServer(const LoopbackCertificates& certificates, quint16 port = 0);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "https://127.0.0.1:PORT" + path.
    QUrl url(const QString& path) const;

    void setResponse(const QString& path, Response response);
    void serve(const QString& path, QByteArray body);
    void serveFile(const QString& path, const QString& file);
    void serveStatus(const QString& path, int status, QByteArray body = {});

    // Requests received for a path (by its path, query left out), and in all.
    int requests(const QString& path) const;
    int totalRequests() const;

    // Used by the server's thread.
    std::optional<Response> responseFor(const QString& path);

    class Worker;

private:
    QThread thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QString, Response> responses_;
    QHash<QString, int> requests_;
    int total_ = 0;
};

} // namespace plindo::test
