// The aerials of a remote catalog the user configures, fetched from a loopback HTTPS server.

#include "catalog/RemoteAerialCatalog.h"

#include "LoopbackServerFixture.h"
#include "support/Await.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace plindo;
using namespace plindo::test;

namespace {

// Builds a compact manifest whose assets carry the id, a shotID "<lower-case id>_shot" and a 4K
// address on an .invalid host that is never fetched. The listing shows "a_shot" as "A Shot".
QByteArray manifestWith(const QStringList& ids) {
    QJsonArray assets;
    for (const QString& id : ids)
        assets.append(QJsonObject{{"id", id},
                                  {"shotID", id.toLower() + "_shot"},
                                  {"url-4K-SDR-240FPS", "https://videos.invalid/" + id + ".mov"}});
    return QJsonDocument(QJsonObject{{"assets", assets}}).toJson(QJsonDocument::Compact);
}

class RemoteAerials : public LoopbackServerFixture {
protected:
    void SetUp() override {
        LoopbackServerFixture::SetUp();
        // Built after the base SetUp so the server and its trusted settings exist; it caches under
        // its own temporary folder.
        remote_.emplace(folders, host.systemInfo, host.defaults, host.scheduler,
                        cache.path() + "/AerialCatalog", settings());
    }
    // Stored in the host defaults. The catalog reads it on each items() call, so changing it
    // between calls changes what is fetched.
    void configure(const QString& address) {
        host.defaults.setString(RemoteAerialCatalog::catalogURLKey, address);
    }

    QTemporaryDir cache;
    std::optional<RemoteAerialCatalog> remote_;
};

// Empty, blank, plain http for the served address, a file URL and a non-URL all count as
// unconfigured. A request count of zero shows that none of them was fetched.
TEST_F(RemoteAerials, NoneConfiguredListsNothingAndFetchesNothing) {
    server_->serve("/entries.json", manifestWith({"A"}));
    for (const QString& address :
         {QString(), QStringLiteral("  "),
          server_->url("/entries.json")
              .toString()
              .replace(QStringLiteral("https:"), QStringLiteral("http:")),
          QStringLiteral("file:///etc/passwd"), QStringLiteral("not a url")}) {
        configure(address);
        EXPECT_TRUE(remote_->items().isEmpty()) << address.toStdString();
    }
    EXPECT_EQ(server_->totalRequests(), 0);
}

TEST_F(RemoteAerials, ConfiguredCatalogIsFetchedOnceAndListed) {
    server_->serve("/entries.json", manifestWith({"A", "B"}));
    configure(server_->url("/entries.json").toString());
    const auto aerials = remote_->items();
    EXPECT_EQ(ids(aerials), (QStringList{"A", "B"}));
    EXPECT_EQ(names(aerials), (QStringList{"A Shot", "B Shot"}));
    EXPECT_EQ(aerials.first().download->remoteURL, QUrl("https://videos.invalid/A.mov"));
    EXPECT_EQ(ids(remote_->items()), (QStringList{"A", "B"}));
    // The second items() is answered from what the first kept.
    EXPECT_EQ(server_->requests("/entries.json"), 1) << "a fetched catalog is not fetched again";
}

TEST_F(RemoteAerials, AChangedAddressNeverShowsTheOldCatalog) {
    server_->serve("/one.json", manifestWith({"ONE"}));
    server_->serveStatus("/two.json", 404);
    configure(server_->url("/one.json").toString());
    EXPECT_EQ(ids(remote_->items()), QStringList{"ONE"});
    configure(server_->url("/two.json").toString());
    EXPECT_TRUE(remote_->items().isEmpty());
    server_->serve("/two.json", manifestWith({"TWO"}));
    // A failed fetch is not tried again at once (a listing would wait for the server each time),
    // but after a while.
    EXPECT_TRUE(remote_->items().isEmpty());
    EXPECT_EQ(server_->requests("/two.json"), 1);
    // The scheduler's clock is fake; one second short of retryInterval still gives the empty
    // result without a request.
    host.scheduler.advance(std::chrono::seconds(RemoteAerialCatalog::retryInterval - 1));
    EXPECT_TRUE(remote_->items().isEmpty());
    host.scheduler.advance(std::chrono::seconds(1));
    // Exactly retryInterval after the failure the address is fetched again, as the second request.
    EXPECT_EQ(ids(remote_->items()), QStringList{"TWO"});
    EXPECT_EQ(server_->requests("/two.json"), 2);
    configure(server_->url("/one.json").toString());
    EXPECT_EQ(ids(remote_->items()), QStringList{"ONE"}) << "another address is fetched at once";
}

TEST_F(RemoteAerials, UnusableAnswersListNothing) {
    const struct {
        int status;
        QByteArray body;
    } cases[] = {{200, "not json"},
                 {200, "{\"assets\": 5}"},
                 {500, manifestWith({"A"})},
                 {200, QByteArray()}};
    for (const auto& c : cases) {
        // Advancing by retryInterval first lets each case fetch the same path despite the previous
        // case's failure, giving four requests in all.
        host.scheduler.advance(std::chrono::seconds(RemoteAerialCatalog::retryInterval));
        server_->serveStatus("/entries.json", c.status, c.body);
        configure(server_->url("/entries.json").toString());
        EXPECT_TRUE(remote_->items().isEmpty()) << c.status << " " << c.body.toStdString();
        // No failed answer leaves a manifest in the cache folder.
        EXPECT_FALSE(QFile::exists(cache.path() + "/AerialCatalog/entries.json"));
    }
    EXPECT_EQ(server_->requests("/entries.json"), 4);
}

// A manifest longer than the limit is cut off while it arrives, with or without an announced
// length, keeps nothing and counts as a failed fetch (not tried again at once).
TEST_F(RemoteAerials, AManifestOverTheSizeLimitIsAFailedFetch) {
    using Ending = LoopbackHttpsServer::Ending;
    const QByteArray manifest = manifestWith({"A", "B", "C"});
    // One byte below the manifest's size, so every ending is one byte over. The "nothing sent"
    // case must be refused on its announced length alone, and the last case sends the whole body
    // and then waits.
    const qint64 limit = manifest.size() - 1;
    const struct {
        const char* what;
        Ending ending;
        qint64 sendBytes;
    } cases[] = {
        {"announced", Ending::complete, 0},
        {"announced, nothing sent", Ending::stall, 0},
        {"unannounced", Ending::noLength, 0},
        {"unannounced, then silence", Ending::noLengthStall, manifest.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        RemoteAerialCatalog remote(folders, host.systemInfo, host.defaults, host.scheduler,
                                   folder.path() + "/AerialCatalog", settings(), limit);
        LoopbackHttpsServer::Response response;
        response.body = manifest;
        response.ending = c.ending;
        response.sendBytes = c.sendBytes;
        // A path per ending keeps each case's request count apart.
        const QString path = QStringLiteral("/%1.json").arg(int(c.ending));
        server_->setResponse(path, response);
        configure(server_->url(path).toString());
        EXPECT_TRUE(remote.items().isEmpty());
        EXPECT_TRUE(QDir(folder.path() + "/AerialCatalog").isEmpty());
        // The second call makes no request, since a failed fetch waits for retryInterval.
        EXPECT_TRUE(remote.items().isEmpty());
        EXPECT_EQ(server_->requests(path), 1);
    }
    // The same manifest within the limit is listed.
    server_->serve("/entries.json", manifest);
    configure(server_->url("/entries.json").toString());
    RemoteAerialCatalog remote(folders, host.systemInfo, host.defaults, host.scheduler,
                               cache.path() + "/AerialCatalog", settings(), manifest.size());
    EXPECT_EQ(ids(remote.items()), (QStringList{"A", "B", "C"}));
}

// A server that trickles its manifest (4 bytes a second, for a minute at most) never holds a
// listing past the deadline, never blocks another listing, and a cancelled fetch ends at once.
// The bounds asserted are many times the deadline, far below the trickle's length.
TEST_F(RemoteAerials, ATricklingCatalogEndsAtTheDeadlineAndCanBeCancelled) {
    LoopbackHttpsServer::Response trickle;
    // Padded with spaces, which JSON allows, to 240 bytes; at 4 bytes a second that takes a
    // minute.
    trickle.body = manifestWith({"A"}).leftJustified(240, ' ');
    trickle.bytesPerSecond = 4;
    server_->setResponse("/slow.json", trickle);
    configure(server_->url("/slow.json").toString());
    const auto seconds = [](const QElapsedTimer& timer) { return timer.elapsed() / 1000.0; };

    {
        SCOPED_TRACE("deadline");
        DownloadSettings quick = settings();
        // Two seconds instead of the default, so the listing must give up well inside the 30 s
        // bound.
        quick.smallFileDeadline = std::chrono::seconds(2);
        QTemporaryDir folder;
        RemoteAerialCatalog remote(folders, host.systemInfo, host.defaults, host.scheduler,
                                   folder.path() + "/AerialCatalog", quick);
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(remote.items().isEmpty());
        EXPECT_LT(seconds(timer), 30.0);
    }
    {
        SCOPED_TRACE("another listing and cancel while one trickles");
        QTemporaryDir folder;
        RemoteAerialCatalog remote(folders, host.systemInfo, host.defaults, host.scheduler,
                                   folder.path() + "/AerialCatalog", settings());
        const int before = server_->requests("/slow.json");
        QFuture<QList<SystemWallpaperItem>> first =
            QtConcurrent::run([&remote] { return remote.items(); });
        // Waits up to 30 s for the background listing's request to reach the server, so its fetch
        // is in flight.
        ASSERT_TRUE(waitUntil([&] { return server_->requests("/slow.json") > before; }, 30000));
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(remote.items().isEmpty()) << "a second listing waits for nobody's fetch";
        EXPECT_LT(seconds(timer), 30.0);
        // The first listing is still trickling after the second has returned.
        EXPECT_FALSE(first.isFinished());
        timer.restart();
        remote.cancel();
        first.waitForFinished();
        EXPECT_LT(seconds(timer), 30.0);
        EXPECT_TRUE(first.result().isEmpty());
        // Only the first listing fetched; neither the second listing nor the cancel made a
        // request.
        EXPECT_EQ(server_->requests("/slow.json"), before + 1);
    }
}

// The catalog over the remote catalog and the installed stills lists aerials first.
TEST_F(RemoteAerials, CatalogListsRemoteAerialsBeforeStills) {
    server_->serve("/entries.json", manifestWith({"A"}));
    configure(server_->url("/entries.json").toString());
    RemoteAerialCatalog* remote = &*remote_;
    SystemWallpaperCatalog desktopCatalog(host.platform, [remote](const CatalogFolders&) {
        // Wraps the fixture's catalog by reference, so the scanners' unique_ptr never owns or
        // deletes remote_, which outlives desktopCatalog.
        struct Borrowed : WallpaperScanner {
            explicit Borrowed(const WallpaperScanner& s) : scanner(s) {}
            QList<SystemWallpaperItem> items() const override { return scanner.items(); }
            const WallpaperScanner& scanner;
        };
        SystemWallpaperCatalog::Scanners scanners;
        scanners.aerials = std::make_unique<Borrowed>(*remote);
        return scanners;
    });
    // Only the aerial scanner is set, so the list holds just the remote aerial.
    EXPECT_EQ(ids(desktopCatalog.items(true)), QStringList{"A"});
}

} // namespace
