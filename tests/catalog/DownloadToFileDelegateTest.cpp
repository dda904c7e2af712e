// The progress rule of one transfer, fed byte counts directly, and the transfer's own outcomes.
#include "catalog/DownloadToFileDelegate.h"

#include "catalog/UrlLoadingError.h"
#include "platform/AtomicFile.h"
#include "support/LoopbackHttpsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace plindo {
namespace {

// One progress scenario: a description, the bytesWritten calls as pairs of bytes written so far
// and expected total, and the fractions the callback must receive.
struct ProgressCase {
    const char* what;
    std::vector<std::pair<qint64, qint64>> calls; // (written, expected)
    QList<double> reported;
};

class DelegateProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(DelegateProgress, ReportsOnlyKnownSizesAndStepsOfAtLeastOnePercent) {
    QList<double> reported;
    // Only bytesWritten is driven, so the destination is never written and need not exist.
    DownloadToFileDelegate delegate(QStringLiteral("/nowhere"),
                                    [&](double fraction) { reported.append(fraction); });
    for (const auto& [written, expected] : GetParam().calls)
        delegate.bytesWritten(written, expected);
    EXPECT_EQ(reported, GetParam().reported);
}

// With 1000 bytes expected, 100 reports 0.1. Then 105 and 109 are within one percent of it and are
// held back, while 111 is 0.011 higher, so 0.111 is reported. A total of 0 or -1 counts as unknown
// and reports nothing; in the late case, 300 of 1000 then gives 0.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelegateProgress,
    testing::Values(
        ProgressCase{"unknown size reports nothing", {{10, 0}, {500, 0}, {1000, -1}}, {}},
        ProgressCase{"the first known size always reports", {{1, 1000}}, {0.001}},
        ProgressCase{"steps below one percent are held back",
                     {{100, 1000}, {105, 1000}, {109, 1000}, {111, 1000}, {200, 1000}},
                     {0.1, 0.111, 0.2}},
        ProgressCase{"a callback without new bytes reports nothing",
                     {{0, 1000}, {0, 1000}, {500, 1000}, {500, 1000}},
                     {0.5}},
        ProgressCase{"a size learned late starts reporting then",
                     {{100, 0}, {200, 0}, {300, 1000}, {1000, 1000}},
                     {0.3, 1.0}}),
    [](const testing::TestParamInfo<ProgressCase>& info) {
        // Test names accept only letters, digits and underscores, so every other character becomes
        // an underscore; the cast keeps isalnum defined for bytes above 127.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// About 10,310 calls in 97-byte steps cover 1,000,003 bytes, followed by one at the exact total.
// With reports held to steps of at least one percent, the count must land at 99 or 100.
TEST(DelegateProgressLimits, AnyByteSequenceGivesAtMostOneHundredReports) {
    int reports = 0;
    DownloadToFileDelegate delegate(QStringLiteral("/nowhere"), [&](double) { ++reports; });
    const qint64 total = 1'000'003;
    for (qint64 written = 1; written <= total; written += 97)
        delegate.bytesWritten(written, total);
    delegate.bytesWritten(total, total);
    EXPECT_LE(reports, 100);
    EXPECT_GE(reports, 99);
}

class DelegateTransfer : public testing::Test {
protected:
    // Each test gets fresh certificates in its own temporary folder and a loopback https server
    // using them. The authority's PEM bytes go into settings so the delegate accepts that server.
    void SetUp() override {
        certificates = test::LoopbackCertificates::generate(dir.filePath(QStringLiteral("tls")));
        ASSERT_TRUE(certificates);
        server.emplace(*certificates);
        QFile ca(certificates->caFile);
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        settings.extraCertificateAuthorities = ca.readAll();
        // Generous: no test here waits for the stall time-out, and a busy machine must not hit it.
        settings.stallTimeout = std::chrono::seconds(120);
        destination = dir.filePath(QStringLiteral("out/file.bin"));
        // Creates the destination's folder so that outFolder can show every file a transfer leaves
        // beside it.
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
    }
    // Hidden entries are included so that a leftover temporary file next to the destination would
    // show up.
    QStringList outFolder() const {
        return QDir(dir.filePath(QStringLiteral("out")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    std::optional<test::LoopbackCertificates> certificates;
    std::optional<test::LoopbackHttpsServer> server;
    DownloadSettings settings;
    QString destination;
};

// An error status is not a failed transfer: run succeeds and carries the code, and the body is
// written to the destination.
TEST_F(DelegateTransfer, AnErrorStatusStillDeliversItsBodyAndCode) {
    server->serveStatus(QStringLiteral("/missing"), 404, "not here");
    DownloadToFileDelegate delegate(destination, nullptr);
    const auto response = delegate.run(server->url(QStringLiteral("/missing")), settings);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 404);
    QFile f(destination);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not here");
}

TEST_F(DelegateTransfer, AFailedTransferLeavesTheDestinationAsItWas) {
    QFile old(destination);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    test::LoopbackHttpsServer::Response response;
    response.body = QByteArray(200000, 'x');
    // The server announces 200000 bytes, sends 50000 and closes. The delegate reports a lost
    // connection, and the old file stays with no partial or temporary file beside it.
    response.ending = test::LoopbackHttpsServer::Ending::cutShort;
    response.sendBytes = 50000;
    server->setResponse(QStringLiteral("/short"), response);

    DownloadToFileDelegate delegate(destination, nullptr);
    const auto result = delegate.run(server->url(QStringLiteral("/short")), settings);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(UrlLoadingError::networkConnectionLost));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous");
    EXPECT_EQ(outFolder(), QStringList{QStringLiteral("file.bin")});
}

// The body takes the destination's name only once it is on disk: a failure writing, syncing or
// renaming it fails the transfer, and the old file stays with nothing beside it.
TEST_F(DelegateTransfer, AFailureToPutTheBodyOnDiskFailsTheTransferAndKeepsTheOldFile) {
    const struct {
        AtomicFile::Step step;
        int error;
    } cases[] = {
        {AtomicFile::Step::write, ENOSPC},
        {AtomicFile::Step::sync, EIO},
        {AtomicFile::Step::rename, EXDEV},
    };
    server->serve(QStringLiteral("/f"), QByteArray(300000, 'b'));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        QFile old(destination);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        DownloadToFileDelegate delegate(destination, nullptr);
        // Declared outside the block so the result outlives the injection, which ends with the
        // block before the files are checked.
        Result<DownloadResponse> result = DownloadResponse{};
        {
            AtomicFile::FailureInjection failing(c.step, c.error);
            result = delegate.run(server->url(QStringLiteral("/f")), settings);
        }
        ASSERT_FALSE(result);
        // The error text must include the system's message for the injected errno, for example the
        // one for ENOSPC.
        EXPECT_TRUE(result.error().localizedDescription().contains(
            QString::fromLocal8Bit(std::strerror(c.error))))
            << result.error().localizedDescription().toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "previous");
        old.close();
        EXPECT_EQ(outFolder(), QStringList{QStringLiteral("file.bin")});
    }
}

// A token cancelled in advance stops run before any request: the server counts none, and no file
// is created.
TEST_F(DelegateTransfer, CancellingBeforeTheStartFetchesNothing) {
    server->serve(QStringLiteral("/f"), "body");
    DownloadCancellation cancellation;
    cancellation.cancel();
    DownloadToFileDelegate delegate(destination, nullptr);
    const auto result = delegate.run(server->url(QStringLiteral("/f")), settings, &cancellation);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(UrlLoadingError::cancelled));
    EXPECT_EQ(server->totalRequests(), 0);
    EXPECT_TRUE(outFolder().isEmpty());
}

// The server sends 1000 of 100000 bytes and then holds the connection open. The first progress
// report shows the transfer is under way, and only then does the other thread cancel, which must
// end the run long before the 120-second stall time-out. started is atomic because the callback
// sets it while the canceller thread reads it.
TEST_F(DelegateTransfer, CancellingFromAnotherThreadWakesAStalledTransfer) {
    test::LoopbackHttpsServer::Response response;
    response.body = QByteArray(100000, 'y');
    response.ending = test::LoopbackHttpsServer::Ending::stall;
    response.sendBytes = 1000;
    server->setResponse(QStringLiteral("/stall"), response);
    DownloadCancellation cancellation;
    std::atomic<bool> started = false;
    DownloadToFileDelegate delegate(destination, [&](double) { started = true; });
    std::thread canceller([&] {
        while (!started)
            std::this_thread::yield();
        cancellation.cancel();
    });
    const auto result =
        delegate.run(server->url(QStringLiteral("/stall")), settings, &cancellation);
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(UrlLoadingError::cancelled));
    EXPECT_TRUE(outFolder().isEmpty());
}

// A size limit ends a longer body as soon as it shows: an announced length ends the transfer before
// the body, a body without one once it passes the limit. The stalled cases would otherwise wait for
// the stall time-out and end with `timedOut`.
TEST_F(DelegateTransfer, ABodyOverTheSizeLimitEndsTheTransferAndKeepsNothing) {
    using Ending = test::LoopbackHttpsServer::Ending;
    // With the 10000-byte limit, exactly 10000 bytes are kept whether announced or not. An
    // announced 10001 fails on the header, as does an announced 40000 with nothing sent. An
    // unannounced 1 MiB fails once 10001 bytes arrive, and 10001 sent then silence fails at once
    // instead of timing out.
    constexpr qint64 limit = 10000;
    const struct {
        const char* what;
        Ending ending;
        qint64 length;    // of the whole body
        qint64 sendBytes; // for the stalls
        bool kept;
    } cases[] = {
        {"announced, at the limit", Ending::complete, limit, 0, true},
        {"unannounced, at the limit", Ending::noLength, limit, 0, true},
        {"announced, longer", Ending::complete, limit + 1, 0, false},
        {"announced, longer, nothing sent", Ending::stall, 4 * limit, 0, false},
        {"unannounced, much longer", Ending::noLength, 1024 * 1024, 0, false},
        {"unannounced, one byte over, then silence", Ending::noLengthStall, 4 * limit, limit + 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LoopbackHttpsServer::Response response;
        response.body = QByteArray(c.length, 'z');
        response.ending = c.ending;
        response.sendBytes = c.sendBytes;
        server->setResponse(QStringLiteral("/big"), response);
        DownloadToFileDelegate delegate(destination, nullptr);
        delegate.setSizeLimit(limit);
        const auto result = delegate.run(server->url(QStringLiteral("/big")), settings);
        if (c.kept) {
            ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
            EXPECT_EQ(QFileInfo(destination).size(), c.length);
            // Removed so that the next case starts with an empty out folder.
            QFile::remove(destination);
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(UrlLoadingError::dataLengthExceedsMaximum))
            << result.error().localizedDescription().toStdString();
        EXPECT_TRUE(outFolder().isEmpty());
    }
}

} // namespace
// The URL names port 1, where nothing listens, so without a route the connection fails. A route
// keyed by host:port sends the connection to the server's real port while the request keeps the
// named address.
TEST_F(DelegateTransfer, ALoopbackRouteSendsAnAddressToTheServersPortWithItsCertificateChecked) {
    server->serve(QStringLiteral("/f"), "routed body");
    // The address a catalog names; port 1 on the loopback has nothing listening.
    QUrl named = server->url(QStringLiteral("/f"));
    named.setPort(1);
    for (const bool routed : {false, true}) {
        SCOPED_TRACE(routed ? "routed" : "not routed");
        DownloadSettings s = settings;
        if (routed)
            s.loopbackRoutes.insert(QStringLiteral("127.0.0.1:1"),
                                    quint16(server->url(QStringLiteral("/")).port()));
        DownloadToFileDelegate delegate(destination, nullptr);
        const auto result = delegate.run(named, s);
        if (!routed) {
            ASSERT_FALSE(result);
            EXPECT_TRUE(result.error().is(UrlLoadingError::cannotConnectToHost))
                << result.error().localizedDescription().toStdString();
            continue;
        }
        ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
        EXPECT_EQ(result->statusCode, 200);
        QFile f(destination);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "routed body");
    }
    // A route does not lift the certificate check: without the authority the server is refused.
    DownloadSettings untrusting;
    untrusting.loopbackRoutes.insert(QStringLiteral("127.0.0.1:1"),
                                     quint16(server->url(QStringLiteral("/")).port()));
    DownloadToFileDelegate delegate(destination, nullptr);
    const auto refused = delegate.run(named, untrusting);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(UrlLoadingError::serverCertificateUntrusted));
}

// forHostState always reads ca.pem from the state folder into the extra authorities. It takes a
// route from demo-server.json only if the file is valid JSON, the address is a plain host:port
// with no further colon or line break, and the port fits in 16 bits. In every other case there are
// no routes.
TEST(DownloadSettingsForHostState, TakesTheAuthorityAndOnlyAPlainAnnouncedAddress) {
    struct Case {
        const char* what;
        const char* announcement; // nullptr: no file
        QHash<QString, quint16> routes;
    };
    const Case cases[] = {
        {"no server", nullptr, {}},
        {"a server",
         R"({"address": "127.0.0.1:8443", "port": 40123})",
         {{"127.0.0.1:8443", 40123}}},
        {"a host name",
         R"({"address": "demo.local:443", "port": 5000})",
         {{"demo.local:443", 5000}}},
        {"an option smuggled in", R"({"address": "a:1:evil:2", "port": 5000})", {}},
        {"a line break", "{\"address\": \"a:1\\nb:2\", \"port\": 5000}", {}},
        {"no port", R"({"address": "127.0.0.1:8443"})", {}},
        {"port out of range", R"({"address": "127.0.0.1:8443", "port": 70000})", {}},
        {"not JSON", "127.0.0.1:8443 40123", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir state;
        QFile ca(state.filePath(QStringLiteral("ca.pem")));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        // The bytes are expected back exactly as written, so a single header line is enough to
        // show they are carried over.
        ca.write("-----BEGIN CERTIFICATE-----\n");
        ca.close();
        if (c.announcement) {
            QFile file(state.filePath(QStringLiteral("demo-server.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.announcement);
        }
        const DownloadSettings settings = DownloadSettings::forHostState(state.path());
        EXPECT_EQ(settings.extraCertificateAuthorities, "-----BEGIN CERTIFICATE-----\n");
        EXPECT_EQ(settings.loopbackRoutes, c.routes);
    }
}

} // namespace plindo
