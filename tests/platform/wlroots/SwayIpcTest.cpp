/*
 * Tests the sway IPC framing in SwayIpcMessage and the SwayIpc client against FakeSway, a local
 * Unix socket served on background threads. A message is the six-byte i3-ipc magic, a 32-bit
 * payload length and a 32-bit type, then the payload. take removes one whole message from a
 * buffer, reports incomplete when more bytes are needed and corrupt when the bytes cannot be
 * sway's. FakeSway records requests and answers from a table by type, optionally surrounding the
 * reply with events or raw garbage.
 */
#include "platform/wlroots/SwayIpc.h"

#include "support/Await.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace plindo::wlroots;
using Message = SwayIpcMessage;

TEST(SwayIpcMessage, FramesAndTakesMessagesWhateverTheChunks) {
    const Message first{Message::getOutputs, QByteArray("[]")};
    const Message second{Message::outputEvent, QByteArray(R"({"change":"unspecified"})")};
    const Message empty{Message::getTree, QByteArray()};
    const QByteArray stream = first.encoded() + second.encoded() + empty.encoded();
    EXPECT_EQ(first.encoded().left(6), QByteArray("i3-ipc"));
    // Fourteen header bytes plus the two payload bytes of "[]".
    EXPECT_EQ(first.encoded().size(), 14 + 2);

    // Fed one chunk at a time, at every chunk size: the same three messages, nothing else.
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        QByteArray buffer;
        QList<Message> taken;
        for (int at = 0; at < stream.size(); at += chunk) {
            buffer.append(stream.mid(at, chunk));
            Message message;
            Message::Read read;
            while ((read = Message::take(buffer, message)) == Message::Read::message)
                taken.append(message);
            // After each chunk the loop has taken every complete message and must stop at
            // incomplete, never corrupt.
            ASSERT_EQ(read, Message::Read::incomplete) << "chunk " << chunk;
        }
        EXPECT_EQ(taken, (QList<Message>{first, second, empty})) << "chunk " << chunk;
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(SwayIpcMessage, RefusesWhatIsNotSways) {
    QByteArray tooLong = Message{Message::getTree, {}}.encoded();
    const quint32 huge = Message::maximumPayload + 1;
    // Overwrites the length field that follows the magic with one over the maximum, so the header
    // is well formed but announces too much.
    std::memcpy(tooLong.data() + 6, &huge, sizeof huge);
    const QByteArray cases[] = {QByteArray("HTTP/1.1 200 OK\r\n"), QByteArray("i3-ipx"), tooLong};
    for (const QByteArray& bytes : cases) {
        QByteArray buffer = bytes;
        Message message;
        EXPECT_EQ(Message::take(buffer, message), Message::Read::corrupt) << bytes.toStdString();
        EXPECT_EQ(buffer, bytes) << "left as it was";
    }
}

namespace {

// A stand-in for sway's socket on its own thread: answers each request from `replies` by type
// (after the events in `before`, when given) and records the requests.
class FakeSway {
public:
    struct Reply {
        QByteArray payload;
        QList<Message> before; // sent ahead of the reply (events, or garbage)
        QList<Message> after;  // sent after it (events of a subscription)
    };

    // The socket is bound and the accept thread started here, so a client may connect as soon as
    // the object exists.
    explicit FakeSway(std::map<quint32, Reply> replies) : replies_(std::move(replies)) {
        path_ = dir_.path() + QStringLiteral("/sway-ipc.sock");
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(path_).constData(),
                     sizeof address.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSway() {
        // Shutting down and closing the listener makes the blocked accept fail, which ends serve;
        // joining it also waits for every client thread.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    const QString& path() const { return path_; }
    QList<Message> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        std::vector<std::thread> clients;
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                break;
            // Each connection gets its own thread, so a subscription connection and a request
            // connection can be served at once.
            clients.emplace_back([this, client] { converse(client); });
        }
        for (std::thread& client : clients)
            client.join();
    }
    void converse(int client) {
        QByteArray buffer;
        char chunk[4096];
        while (!stopping_) {
            const ssize_t n = ::read(client, chunk, sizeof chunk);
            if (n <= 0)
                break;
            buffer.append(chunk, n);
            Message request;
            // Every whole request in the buffer is recorded and answered before more is read; a
            // partial one waits for the next read.
            while (Message::take(buffer, request) == Message::Read::message) {
                {
                    std::lock_guard lock(mutex_);
                    requests_.append(request);
                }
                const auto found = replies_.find(request.type);
                // A type without a reply closes the connection, which the client sees as sway
                // hanging up.
                if (found == replies_.end()) {
                    ::close(client);
                    return;
                }
                QByteArray out;
                for (const Message& m : found->second.before)
                    out += m.type == 0xffffffffu ? m.payload : m.encoded();
                out += Message{request.type, found->second.payload}.encoded();
                for (const Message& m : found->second.after)
                    out += m.encoded();
                (void)::write(client, out.constData(), size_t(out.size()));
            }
        }
        ::close(client);
    }

    QTemporaryDir dir_;
    QString path_;
    int listener_ = -1;
    std::map<quint32, Reply> replies_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    QList<Message> requests_;
};

const Message windowEvent{Message::windowEvent, R"({"change":"fullscreen_mode"})"};

} // namespace

TEST(SwayIpc, RunsCommandsAndSaysWhatSwayRefused) {
    struct Case {
        const char* reply;
        bool succeeds;
        QString error; // part of the message
    };
    const Case cases[] = {
        {R"([{"success":true}])", true, {}},
        {R"([{"success":true},{"success":true}])", true, {}},
        {R"([{"success":true},{"success":false,"error":"Unknown command"}])", false,
         "Unknown command"},
        {"not json", false, "sway did not answer"},
    };
    for (const Case& c : cases) {
        // The window event sent ahead of the reply makes the client tell an event from the reply
        // to its command.
        FakeSway sway({{Message::runCommand, {c.reply, {windowEvent}, {}}}});
        SwayIpc ipc(sway.path());
        const auto done = ipc.command(QStringLiteral("output * bg \"/p/a.png\" fill"));
        // A command succeeds only when every entry of the answer has success true; the failing
        // entry's error, or a note that sway did not answer for non-JSON, reaches the message.
        EXPECT_EQ(bool(done), c.succeeds) << c.reply;
        if (!done) {
            EXPECT_TRUE(done.error().localizedDescription().contains(c.error))
                << done.error().localizedDescription().toStdString();
        }
        ASSERT_EQ(sway.requests().size(), 1);
        EXPECT_EQ(sway.requests()[0].payload, QByteArray("output * bg \"/p/a.png\" fill"));
    }
}

TEST(SwayIpc, FailsPlainlyWithoutSway) {
    QTemporaryDir dir;
    SwayIpc nowhere(dir.path() + QStringLiteral("/none.sock"));
    // A path where nothing listens fails, and an empty path fails with a message naming the
    // SWAYSOCK variable.
    EXPECT_FALSE(nowhere.request(Message::getOutputs));
    SwayIpc unset{QString()};
    const auto reply = unset.request(Message::getOutputs);
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().localizedDescription().contains(QStringLiteral("SWAYSOCK")));

    Message garbage{0xffffffffu, "HTTP/1.0 400\r\n"};
    FakeSway confused({{Message::getTree, {"{}", {garbage}, {}}}});
    SwayIpc ipc(confused.path());
    // The garbage ahead of the reply makes the stream corrupt, so the request fails even though a
    // valid reply follows.
    EXPECT_FALSE(ipc.request(Message::getTree)) << "a stream that is not sway's";
}

TEST(SwayIpc, DeliversSubscribedEvents) {
    const Message output{Message::outputEvent, R"({"change":"unspecified"})"};
    // The two events follow the subscribe reply on the same connection.
    FakeSway sway({{Message::subscribe, {R"({"success":true})", {}, {output, windowEvent}}},
                   {Message::getOutputs, {R"([{"name":"HEADLESS-1"}])", {}, {}}}});
    SwayIpc ipc(sway.path());
    QList<std::pair<quint32, QJsonObject>> events;
    QObject::connect(&ipc, &SwayIpc::event, [&](quint32 type, const QJsonObject& body) {
        events.append({type, body});
    });
    ASSERT_TRUE(ipc.subscribe({QStringLiteral("output"), QStringLiteral("window")}));
    // The subscribe payload is the JSON array of event names.
    EXPECT_EQ(sway.requests()[0].payload, QByteArray(R"(["output","window"])"));
    ASSERT_TRUE(plindo::test::waitUntil([&] { return events.size() >= 2; }));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].first, quint32(Message::outputEvent));
    EXPECT_EQ(events[1].first, quint32(Message::windowEvent));
    EXPECT_EQ(events[1].second.value(QLatin1String("change")).toString(),
              QStringLiteral("fullscreen_mode"));
    // Requests keep their own connection.
    const auto outputs = ipc.request(Message::getOutputs);
    ASSERT_TRUE(outputs);
    EXPECT_EQ(outputs->array().size(), 1);
}

TEST(SwayIpc, QuotesArgumentsSoTheyStayOne) {
    EXPECT_EQ(SwayIpc::quoted(QStringLiteral("/p/a.png")), QStringLiteral("\"/p/a.png\""));
    // The quote and backslash inside are escaped, so the semicolon and exec stay within one quoted
    // argument instead of starting a second sway command.
    EXPECT_EQ(SwayIpc::quoted(QStringLiteral("/p/a\"; exec x; \\.png")),
              QStringLiteral("\"/p/a\\\"; exec x; \\\\.png\""));
}
