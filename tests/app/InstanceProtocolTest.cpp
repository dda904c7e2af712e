// The command line's round trip over a real local socket: the client (blocking, on a worker
// thread, as in its own process) against the server and the real commands over a fake switcher.
#include "app/AppInstanceCommands.h"
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"
#include "support/Await.h"
#include "support/FakePairBackend.h"
#include "support/Fakes.h"
#include "support/ManualScheduler.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using test::FakeDesktopPictures;
using test::FakePairBackend;
using test::FakeScreens;
using test::waitUntil;

// A real InstanceServer listens in a temp folder and hands requests to AppInstanceCommands over
// fakes. The fakes are two displays, display 1 showing one.png, and a fake pair switcher. The quit
// and show callbacks only count their calls.
class InstanceProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        screens.displays = test::twoDisplays();
        pictures.show(1, QUrl::fromLocalFile("/pics/one.png"));
        // Opening each file WriteOnly creates it empty. It is closed at the end of each pass, so
        // apply finds real, existing paths.
        for (const char* name : {"desk.png", "lock.png", "lock.mov"}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The manual scheduler fires the server's idle time-outs only when a test advances it.
        server = std::make_unique<InstanceServer>(commands, scheduler);
        ASSERT_TRUE(server->listen(socketPath()));
    }

    QString socketPath() const { return dir.filePath("plindo.socket"); }
    QString file(const char* name) const { return dir.filePath(name); }

    // Sends from another thread while this one serves; the answer once the client is done.
    QFuture<Result<QJsonObject>> sendLater(QJsonObject request) {
        // The client is built here and copied into the worker. Its blocking send runs there, so
        // this thread stays free to serve while waitUntil polls.
        const InstanceClient client(socketPath(), dir.filePath("plindo.lock"));
        return QtConcurrent::run([client, request] { return client.send(request); });
    }
    Result<QJsonObject> send(QJsonObject request) {
        QFuture<Result<QJsonObject>> future = sendLater(std::move(request));
        // The 30 s cap is only an upper bound for a hung exchange. A failed wait is reported, and
        // result() still waits for the worker.
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 30000));
        return future.result();
    }
    // If the transport fails this returns an empty object, so the callers' checks of "ok" read
    // false rather than crashing.
    QJsonObject apply(const QString& desktop, const QString& lock) {
        const auto answer =
            send(QJsonObject{{"command", "apply"}, {"desktop", desktop}, {"lock", lock}});
        EXPECT_TRUE(answer);
        return answer ? answer.value() : QJsonObject();
    }

    QTemporaryDir dir;
    FakePairBackend pair;
    FakeScreens screens;
    FakeDesktopPictures pictures;
    test::ManualScheduler scheduler;
    int quits = 0;
    int shows = 0;
    // Members are built in declaration order, so pair, screens and pictures exist before commands
    // takes them. Members are destroyed in reverse order, so server goes before commands.
    AppInstanceCommands commands{pair, screens, pictures, [this] { ++quits; }, [this] { ++shows; }};
    std::unique_ptr<InstanceServer> server;
};

// The command line hears what the system said about the apply, not the window's toast.
TEST_F(InstanceProtocolTest, ApplyAnswersWithTheSwitchersMessageOnceItIsDone) {
    // Each row's message is the switcher's own text. The answer must echo it unchanged under
    // "message".
    struct Row {
        const char* lock;
        const char* message;
    };
    for (const Row& row :
         {Row{"lock.png", "Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper."},
          Row{"lock.mov", "Live lock screen set (lock)"}}) {
        pair.applies.clear();
        QFuture<Result<QJsonObject>> answer = sendLater(QJsonObject{
            {"command", "apply"}, {"desktop", file("desk.png")}, {"lock", file(row.lock)}});
        // The client's request has reached the switcher, but the answer stays pending until finish
        // is called below.
        ASSERT_TRUE(waitUntil([&] { return pair.applies.size() == 1; }));
        EXPECT_EQ(pair.applies[0].desktop, QUrl::fromLocalFile(file("desk.png")));
        EXPECT_EQ(pair.applies[0].login, QUrl::fromLocalFile(file(row.lock)));
        EXPECT_TRUE(pair.applies[0].legacyInstall); // as the window's Apply
        EXPECT_FALSE(answer.isFinished());
        pair.finish(0, QString::fromUtf8(row.message));
        ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
        ASSERT_TRUE(answer.result());
        EXPECT_EQ(answer.result().value(), (QJsonObject{{"ok", true}, {"message", row.message}}));
    }
}

TEST_F(InstanceProtocolTest, ApplyFailuresCarryTheirTextAndArmNothing) {
    // With autoResult set, every apply fails at once with this error. The whole answer must equal
    // InstanceServer::failure with the same text.
    pair.autoResult = Result<QString>(Error::platform("The display refused the picture."));
    EXPECT_EQ(apply(file("desk.png"), file("lock.png")),
              InstanceServer::failure("The display refused the picture."));
    // After a failed apply, nothing counts as saved.
    EXPECT_FALSE(pair.savedDesktop);

    pair.applies.clear();
    struct Row {
        QString desktop;
        QString lock;
    };
    for (const Row& row :
         {Row{file("missing.png"), file("lock.png")}, Row{file("desk.png"), dir.path()},
          Row{"desk.png", file("lock.png")}, Row{QString(), QString()}}) {
        const QJsonObject answer = apply(row.desktop, row.lock);
        EXPECT_FALSE(answer.value("ok").toBool()) << row.desktop.toStdString();
        EXPECT_FALSE(answer.value("error").toString().isEmpty());
    }
    EXPECT_TRUE(pair.applies.isEmpty());
}

// The saved pair starts as desk.png and lock.png. Row one names only lock.mov, so desk.png is
// filled in. Row two names only lock.png for the desktop, and its lock side is lock.mov, not
// lock.png, because the first apply replaced the saved lock.
TEST_F(InstanceProtocolTest, ApplyOfOneSideKeepsTheOtherSavedSide) {
    pair.autoResult = Result<QString>(QString("Done."));
    pair.savedDesktop = QUrl::fromLocalFile(file("desk.png"));
    pair.savedLogin = QUrl::fromLocalFile(file("lock.png"));
    struct Row {
        QString desktop;
        QString lock;
        QString appliedDesktop;
        QString appliedLock;
    };
    for (const Row& row : {Row{QString(), file("lock.mov"), file("desk.png"), file("lock.mov")},
                           Row{file("lock.png"), QString(), file("lock.png"), file("lock.mov")}}) {
        pair.applies.clear();
        EXPECT_TRUE(apply(row.desktop, row.lock).value("ok").toBool());
        ASSERT_EQ(pair.applies.size(), 1);
        EXPECT_EQ(pair.applies[0].desktop.toLocalFile(), row.appliedDesktop);
        EXPECT_EQ(pair.applies[0].login.toLocalFile(), row.appliedLock);
    }

    // Nothing saved for the side not named: it goes on empty, for the switcher to fall back on
    // what the system shows. No side named at all: refused, nothing applied.
    pair.savedLogin.reset();
    pair.applies.clear();
    EXPECT_TRUE(apply(file("desk.png"), QString()).value("ok").toBool());
    ASSERT_EQ(pair.applies.size(), 1);
    EXPECT_TRUE(pair.applies[0].login.isEmpty());
    pair.applies.clear();
    EXPECT_FALSE(apply(QString(), QString()).value("ok").toBool());
    EXPECT_TRUE(pair.applies.isEmpty());
}

TEST_F(InstanceProtocolTest, StatusNamesTheSavedFilesAsTheCatalogDoes) {
    pair.savedDesktop = QUrl::fromLocalFile("/aerials/25B9D212.mov");
    pair.savedLogin = QUrl::fromLocalFile("/pics/Lake 1.jpg");
    // The lookup stands in for the catalog. A known file gets its listed name, and an unknown one
    // falls back to the file's stem.
    commands.setListedNames([](const QUrl& url) -> std::optional<QString> {
        if (url.fileName() == "25B9D212.mov")
            return QString("Tahoe Day");
        return std::nullopt;
    });
    const auto answer = send(QJsonObject{{"command", "status"}});
    ASSERT_TRUE(answer);
    const QJsonObject status = answer.value().value("status").toObject();
    EXPECT_EQ(status.value("desktopName").toString(), "Tahoe Day");
    EXPECT_EQ(status.value("lockName").toString(), "Lake 1") << "the file's stem without a name";
}

TEST_F(InstanceProtocolTest, StatusReportsThePairAndEachDisplay) {
    pair.savedDesktop = QUrl::fromLocalFile("/pics/desk.png");
    pair.paused = true;
    // The appended display has no number and is missing from the expected list, so unnumbered
    // displays are left out. Display 2 of twoDisplays has no picture, so its wallpaper is null.
    screens.displays.append(Display{std::nullopt, QRectF(0, 0, 10, 10), 1.0}); // no number
    const auto answer = send(QJsonObject{{"command", "status"}});
    ASSERT_TRUE(answer);
    // Nothing is saved for the lock, so both lock and lockName are null rather than missing keys.
    const QJsonObject expected{
        {"desktop", "/pics/desk.png"},
        {"desktopName", "desk"},
        {"lock", QJsonValue::Null},
        {"lockName", QJsonValue::Null},
        {"paused", true},
        {"displays", QJsonArray{QJsonObject{{"display", 1}, {"wallpaper", "/pics/one.png"}},
                                QJsonObject{{"display", 2}, {"wallpaper", QJsonValue::Null}}}}};
    EXPECT_EQ(answer.value(), (QJsonObject{{"ok", true}, {"status", expected}}));
}

TEST_F(InstanceProtocolTest, ShowBringsTheWindowForward) {
    const auto answer = send(QJsonObject{{"command", "show"}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer.value().value("ok").toBool());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(quits, 0);
}

TEST_F(InstanceProtocolTest, QuitReturnsOnlyOnceTheAppHasClosedTheConnection) {
    // A quit answer is held back until the connection closes, not sent when the quit callback
    // runs.
    QFuture<Result<QJsonObject>> answer = sendLater(QJsonObject{{"command", "quit"}});
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    // The app is still quitting: the client keeps waiting however long that takes.
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(answer.isFinished());
    // Destroying the server closes the connection. Only then does the client finish, and it
    // reports success.
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
    ASSERT_TRUE(answer.result());
    EXPECT_TRUE(answer.result().value().value("ok").toBool());
}

TEST_F(InstanceProtocolTest, RequestsItCannotReadAreRefused) {
    // The three inputs are text that is not JSON, JSON that is not an object, and an unknown
    // command. Each gets a one-line answer with "ok" false and some error text.
    for (const QByteArray& bytes : {QByteArray("not json\n"), QByteArray("[1, 2]\n"),
                                    QByteArray("{\"command\": \"restart\"}\n")}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        socket.write(bytes);
        ASSERT_TRUE(waitUntil([&] { return socket.canReadLine(); }));
        const QJsonObject reply = QJsonDocument::fromJson(socket.readLine()).object();
        EXPECT_FALSE(reply.value("ok").toBool()) << bytes.toStdString();
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
    // A line that never ends is cut off rather than buffered without bound.
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // This writes more than maxRequestBytes with no newline. The server drops the connection
    // instead of answering, and no command runs.
    socket.write(QByteArray(InstanceServer::maxRequestBytes + 10, 'x'));
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shows + quits, 0);
}

TEST_F(InstanceProtocolTest, ConnectionsThatSendNoWholeRequestAreClosedAfterTheIdleTime) {
    struct Row {
        QByteArray sent;
        bool closed;
    };
    // idleTimeout is a chrono duration, converted to whole milliseconds so the test can step one
    // millisecond short of it.
    const qint64 idleMs = std::chrono::milliseconds(InstanceServer::idleTimeout).count();
    // The rows send nothing, a partial line, or a whole apply. The first two must close exactly at
    // the idle time. The apply must stay open while its answer is pending.
    for (const Row& row :
         {Row{"", true}, Row{"{\"command\": \"sta", true},
          Row{"{\"command\": \"apply\", \"desktop\": \"" + file("desk.png").toUtf8() +
                  "\", \"lock\": \"" + file("lock.png").toUtf8() + "\"}\n",
              false}}) {
        pair.applies.clear();
        // The count is taken per row because earlier rows' tasks may still be pending. Only a rise
        // shows that this connection has been armed.
        const size_t before = scheduler.pendingCount();
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        socket.write(row.sent);
        // Accepted once the server has armed the connection's time-out.
        ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() > before; }));
        if (!row.closed) {
            ASSERT_TRUE(waitUntil([&] { return pair.applies.size() == 1; }));
        }
        // One millisecond short of the idle time, the socket must still be connected. The next
        // millisecond then decides, so the deadline is exactly idleTimeout after the accept.
        scheduler.advance(std::chrono::milliseconds(idleMs - 1));
        // This gives the event loop time, so an early close would show up before the state check.
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState) << row.sent.toStdString();
        scheduler.advance(std::chrono::milliseconds(1));
        if (row.closed) {
            EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
                << row.sent.toStdString();
        } else {
            // An apply that is being answered is not idle, however long it takes.
            scheduler.advanceSeconds(60);
            // Completing the apply only now shows the answer still arrives after the idle time has
            // long passed.
            pair.finish(0);
            ASSERT_TRUE(waitUntil([&] { return socket.canReadLine(); }));
            EXPECT_TRUE(QJsonDocument::fromJson(socket.readLine()).object().value("ok").toBool());
        }
    }
}

TEST_F(InstanceProtocolTest, NoAppMeansNotRunning) {
    // With no server listening, the client's error must carry exactly notRunningText.
    server.reset();
    const auto answer = send(QJsonObject{{"command", "status"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().localizedDescription(), InstanceClient::notRunningText());
}

TEST(InstanceClient, RequestsNameFullPathsFromTheCallersFolder) {
    const CommandLine line =
        CommandLine::parse({"plindo", "apply", "--desktop", "../a.png", "--lock", "/abs/b.png"});
    // The relative "../a.png" is resolved against "/home/me/pics" to give "/home/me/a.png". The
    // absolute path is kept as it is. A bare "plindo" becomes a show request.
    EXPECT_EQ(
        InstanceClient::requestFor(line, "/home/me/pics"),
        (QJsonObject{{"command", "apply"}, {"desktop", "/home/me/a.png"}, {"lock", "/abs/b.png"}}));
    EXPECT_EQ(InstanceClient::requestFor(CommandLine::parse({"plindo"}), "/"),
              (QJsonObject{{"command", "show"}}));
}

TEST(InstanceClient, PrintsTheAnswerAndGivesTheExitStatus) {
    using Command = CommandLine::Command;
    struct Row {
        Command command;
        Result<QJsonObject> answer;
        int status;
        QString out;
        QString err;
    };
    const QJsonObject status{{"paused", false}};
    // present sends a successful apply's message to out with status 0. A failure's error goes to
    // err with status 1. Status prints the status object as QJsonDocument's default indented JSON.
    // A successful quit prints nothing. A transport error prints its description to err with
    // status 1.
    const Row rows[] = {
        {Command::apply, QJsonObject{{"ok", true}, {"message", "Both wallpapers are set"}}, 0,
         "Both wallpapers are set\n", ""},
        {Command::apply, InstanceServer::failure("No way."), 1, "", "No way.\n"},
        {Command::status, QJsonObject{{"ok", true}, {"status", status}}, 0,
         QString::fromUtf8(QJsonDocument(status).toJson()), ""},
        {Command::quit, QJsonObject{{"ok", true}}, 0, "", ""},
        {Command::quit, Error::platform("Plindo is not running."), 1, "",
         "Plindo is not running.\n"},
    };
    for (const Row& row : rows) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        EXPECT_EQ(InstanceClient::present(row.command, row.answer, outStream, errStream),
                  row.status);
        // QTextStream buffers its writes, so it must be flushed before the strings are compared.
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(out, row.out);
        EXPECT_EQ(err, row.err);
    }
}

} // namespace
} // namespace plindo
