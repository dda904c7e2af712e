/*
 * Serves canned HTTPS responses on the loopback interface from a dedicated thread. The constructor
 * starts that thread and blocks until a Worker there has loaded the certificate and key and begun
 * listening. Each accepted socket gets a Connection that reads one request head and asks
 * `responseFor` for the response to its path. The Connection then streams the body in bounded
 * chunks, optionally throttled, ended early, sent without a length, stalled or half-closed. Tests
 * set responses and read request counts from their own thread through the same mutex that
 * `responseFor` locks.
 */
#include "support/LoopbackHttpsServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>

namespace plindo::test {

namespace {

// Writes go out in pieces of at most 64 KiB, and a new piece is added only while fewer than 256
// KiB wait in the socket, so a large file is never read into memory whole.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kMaxQueued = 256 * 1024;
// A request head that grows past 64 KiB without a blank line aborts the connection.
constexpr qsizetype kMaxRequestHead = 64 * 1024;
// A throttled answer that is ahead of its allowance tries again after 20 ms.
constexpr int kThrottleTickMs = 20;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes without a listed phrase get the generic word "Status".
        return "Status";
    }
}

// One client connection: reads one request, answers it, closes (unless the answer stalls).
// Lives on the server's thread; deletes itself when the socket goes.
class Connection : public QObject {
public:
    // Parented to the socket, so the Connection is deleted along with the socket that
    // `deleteLater` removes after disconnection. Both write signals drive `pump`, because progress
    // can show up on either the plain or the encrypted queue. The final `readRequest` handles
    // bytes that arrived before these connections were made.
    Connection(QSslSocket* socket, LoopbackHttpsServer* server)
        : QObject(socket), socket_(socket), server_(server) {
        QObject::connect(socket_, &QSslSocket::readyRead, this, [this] { readRequest(); });
        QObject::connect(socket_, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        QObject::connect(socket_, &QSslSocket::bytesWritten, this, [this] { pump(); });
        QObject::connect(socket_, &QSslSocket::disconnected, socket_, &QObject::deleteLater);
        throttleTick_.setSingleShot(true);
        throttleTick_.setInterval(kThrottleTickMs);
        QObject::connect(&throttleTick_, &QTimer::timeout, this, [this] { pump(); });
        readRequest();
    }

private:
    void readRequest() {
        // Once answered, later input is ignored: one request per connection.
        if (answered_)
            return;
        head_ += socket_->readAll();
        // Bytes accumulate until the blank line that ends the head; any request body is never
        // read.
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxRequestHead)
                socket_->abort();
            return;
        }
        answered_ = true;
        // From "GET /a.mp4?x=1 HTTP/1.1" the second token is taken and the query dropped, giving
        // "/a.mp4"; a request line with fewer than two tokens gives an empty path.
        const QList<QByteArray> requestLine = head_.left(head_.indexOf("\r\n")).split(' ');
        QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        path = path.section(QLatin1Char('?'), 0, 0);
        answer(server_->responseFor(path));
    }

    void answer(std::optional<LoopbackHttpsServer::Response> found) {
        LoopbackHttpsServer::Response response;
        if (found) {
            response = std::move(*found);
        } else {
            response.status = 404;
            response.body = "not found\n";
            response.contentType = "text/plain";
        }
        qint64 total = response.body.size();
        // A file replaces the in-memory body; if the file cannot be opened, the answer turns into
        // a 500 and `total` falls back to the length of the error text.
        if (!response.file.isEmpty()) {
            file_ = std::make_unique<QFile>(response.file);
            if (!file_->open(QIODevice::ReadOnly)) {
                file_.reset();
                response.status = 500;
                response.body = "unreadable\n";
            }
            total = file_ ? file_->size() : response.body.size();
        }
        body_ = response.body;
        ending_ = response.ending;
        bytesPerSecond_ = std::max<qint64>(0, response.bytesPerSecond);
        since_.start();
        toSend_ = total;
        // The cut endings send only `sendBytes`, clamped to 0..total: with total 1000 and
        // sendBytes 1500 all 1000 bytes go out, and with -5 none do.
        const bool cut = ending_ == LoopbackHttpsServer::Ending::cutShort ||
                         ending_ == LoopbackHttpsServer::Ending::stall ||
                         ending_ == LoopbackHttpsServer::Ending::noLengthStall ||
                         ending_ == LoopbackHttpsServer::Ending::noLengthCutShort ||
                         ending_ == LoopbackHttpsServer::Ending::noLengthDropped;
        if (cut)
            toSend_ = std::clamp<qint64>(response.sendBytes, 0, total);
        // Only these endings announce the full total, so cutShort and stall promise more bytes
        // than they deliver, while the noLength endings leave the client to find the end from the
        // connection.
        const bool withLength = ending_ == LoopbackHttpsServer::Ending::complete ||
                                ending_ == LoopbackHttpsServer::Ending::cutShort ||
                                ending_ == LoopbackHttpsServer::Ending::stall;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonPhrase(response.status) + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        if (withLength)
            head += "Content-Length: " + QByteArray::number(total) + "\r\n";
        head += "Connection: close\r\n\r\n";
        // The head goes out unthrottled; only body bytes count against `bytesPerSecond_`.
        socket_->write(head);
        pump();
    }

    // Writes the next chunks while the socket's queue is short; ends the answer when all is sent.
    void pump() {
        // Reached from two socket signals and the timer, so it returns at once before the head is
        // sent and after the answer has ended.
        if (!answered_ || finished_)
            return;
        while (sent_ < toSend_ &&
               socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kMaxQueued) {
            qint64 n = std::min(kChunk, toSend_ - sent_);
            if (bytesPerSecond_ > 0) {
                // The allowance is the rate times the elapsed time, minus what was already sent:
                // at 10000 bytes per second after 250 ms, 2500 bytes are allowed, so with 2000
                // sent the next chunk is at most 500.
                n = std::min(n, bytesPerSecond_ * since_.elapsed() / 1000 - sent_);
                if (n <= 0) {
                    // Only one tick is pending at a time; its timeout calls `pump` again to resume
                    // the loop.
                    if (!throttleTick_.isActive())
                        throttleTick_.start();
                    return;
                }
            }
            QByteArray chunk = file_ ? file_->read(n) : body_.mid(sent_, n);
            // An empty read means the file ended or failed before `toSend_` was reached, so the
            // connection is aborted instead of leaving the client waiting.
            if (chunk.isEmpty()) {
                socket_->abort();
                return;
            }
            sent_ += chunk.size();
            socket_->write(chunk);
        }
        // The loop stopped on a full queue; the next bytes-written signal resumes it.
        if (sent_ < toSend_)
            return;
        if (ending_ == LoopbackHttpsServer::Ending::noLengthDropped) {
            // Every encrypted byte out first, then the TCP connection ends under the TLS session.
            if (socket_->bytesToWrite() + socket_->encryptedBytesToWrite() > 0)
                return;
            finished_ = true;
            // Only the sending side ends (a FIN, no reset), so the client sees a plain end of
            // the stream; the socket goes when the client closes its side.
            ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
            return;
        }
        // Stalling endings stay open after their bytes so the client keeps waiting; the other
        // endings disconnect gracefully, which writes out the queued data first.
        finished_ = true;
        if (ending_ != LoopbackHttpsServer::Ending::stall &&
            ending_ != LoopbackHttpsServer::Ending::noLengthStall)
            socket_->disconnectFromHost();
    }

    QSslSocket* socket_;
    LoopbackHttpsServer* server_;
    QByteArray head_;
    bool answered_ = false;
    bool finished_ = false;
    QByteArray body_;
    std::unique_ptr<QFile> file_;
    LoopbackHttpsServer::Ending ending_ = LoopbackHttpsServer::Ending::complete;
    qint64 toSend_ = 0;
    qint64 sent_ = 0;
    qint64 bytesPerSecond_ = 0;
    QElapsedTimer since_; // since the answer began, for the throttle
    QTimer throttleTick_; // wakes a throttled answer that has used up its allowance
};

// A missing or unreadable file gives an empty array, which `listen` treats as a failed load.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Owns the listening socket; lives on the server's thread.
class LoopbackHttpsServer::Worker : public QObject {
public:
    Worker(LoopbackHttpsServer* owner, const LoopbackCertificates& certificates)
        : owner_(owner), certificates_(certificates) {}

    // Returns the bound port, or 0 when the certificate or key cannot be loaded or binding fails;
    // port 0 lets the system pick a free port.
    quint16 listen(quint16 port) {
        server_ = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> chain =
            QSslCertificate::fromData(readAll(certificates_.certificateFile), QSsl::Pem);
        // Read as an EC key, the key type that LoopbackCertificates generates.
        const QSslKey key(readAll(certificates_.keyFile), QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || key.isNull())
            return 0;
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients need no certificate
        server_->setSslConfiguration(configuration);
        // Drains every pending socket on each signal. Each socket is a child of the QSslServer, so
        // deleting the Worker also deletes any remaining sockets and their Connections.
        QObject::connect(server_, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (server_->hasPendingConnections()) {
                auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection());
                if (socket)
                    new Connection(socket, owner_);
            }
        });
        if (!server_->listen(QHostAddress::LocalHost, port))
            return 0;
        return server_->serverPort();
    }

private:
    LoopbackHttpsServer* owner_;
    LoopbackCertificates certificates_;
    QSslServer* server_ = nullptr;
};

// The thread is started before the worker moves to it, and the blocking invoke waits for `listen`
// to finish there, so `port_` is set (0 on failure) when the constructor returns; the lambda's
// captures of locals by reference are valid only because the call blocks.
LoopbackHttpsServer::LoopbackHttpsServer(const LoopbackCertificates& certificates, quint16 port) {
    thread_.setObjectName(QStringLiteral("LoopbackHttpsServer"));
    thread_.start();
    worker_ = new Worker(this, certificates);
    worker_->moveToThread(&thread_);
    quint16 listening = 0;
    QMetaObject::invokeMethod(
        worker_, [&] { listening = worker_->listen(port); }, Qt::BlockingQueuedConnection);
    port_ = listening;
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // Deleting the worker closes the listening socket and, through parenthood, every connection.
    QMetaObject::invokeMethod(
        worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    // Quitting and waiting only after the worker is deleted means no connection is still being
    // served once the destructor returns.
    thread_.quit();
    thread_.wait();
}

QUrl LoopbackHttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path));
}

void LoopbackHttpsServer::setResponse(const QString& path, Response response) {
    QMutexLocker lock(&mutex_);
    // Replaces any earlier response for the path; connections already answering keep the copy they
    // were given.
    responses_.insert(path, std::move(response));
}

void LoopbackHttpsServer::serve(const QString& path, QByteArray body) {
    Response response;
    response.body = std::move(body);
    setResponse(path, std::move(response));
}

void LoopbackHttpsServer::serveFile(const QString& path, const QString& file) {
    Response response;
    // The file is opened only when a request arrives, so it may be created or changed after this
    // call.
    response.file = file;
    setResponse(path, std::move(response));
}

void LoopbackHttpsServer::serveStatus(const QString& path, int status, QByteArray body) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = "text/plain";
    setResponse(path, std::move(response));
}

int LoopbackHttpsServer::requests(const QString& path) const {
    QMutexLocker lock(&mutex_);
    return requests_.value(path);
}

int LoopbackHttpsServer::totalRequests() const {
    QMutexLocker lock(&mutex_);
    return total_;
}

std::optional<LoopbackHttpsServer::Response> LoopbackHttpsServer::responseFor(const QString& path) {
    QMutexLocker lock(&mutex_);
    // Every request is counted before the lookup, including those that end in a 404.
    ++requests_[path];
    ++total_;
    auto it = responses_.constFind(path);
    if (it == responses_.constEnd())
        return std::nullopt;
    // Returns a copy, so the connection works on its own data after the lock is released.
    return *it;
}

} // namespace plindo::test
