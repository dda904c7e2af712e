// The download center against a loopback HTTPS server with its own certificate authority, unpacking
// through the real stand-in ditto.
#include "catalog/WallpaperDownloadCenter.h"

#include "LoopbackServerFixture.h"
#include "catalog/UrlLoadingError.h"
#include "catalog/WallpaperDownloadError.h"
#include "support/Await.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestMovie.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace plindo::test {
namespace {

using Response = LoopbackHttpsServer::Response;
using Ending = LoopbackHttpsServer::Ending;

// A file that cannot be opened reads as the marker "<missing>" instead of as empty bytes, so a
// missing file cannot equal an empty expected body.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds size bytes of a repeating pattern: byte i is seed plus i modulo 251. For example,
// pattern(3, 'b') gives "bcd", and the sequence starts again every 251 bytes.
QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// A real movie's bytes, made once per process for each set of options.
QByteArray movie(const TestMovie::Options& options) {
    // An empty path means the movie could not be made; the empty result then fails the size checks
    // the tests run first.
    const QString path = TestMovie::cached(QStringLiteral("movie.mov"), options);
    return path.isEmpty() ? QByteArray() : readFile(path);
}

// Runs the download center against the fixture's loopback server and fake host. Each test builds
// its items with aerial or dynamic and awaits them through download. The helpers locate where
// results should land and what temporary files stayed behind.
class DownloadCenter : public LoopbackServerFixture {
protected:
    // The base setup may fail fatally, and the rest of this setup relies on its host and server,
    // so it stops there.
    void SetUp() override {
        LoopbackServerFixture::SetUp();
        if (HasFatalFailure())
            return;

        // The real stand-in tool, called through a link named "ditto" as the host does.
        const QString binary = qEnvironmentVariable("PLINDO_BINARY_DIR") +
                               QStringLiteral("/tools/plindo-host/plindo-host");
        ASSERT_TRUE(QFileInfo(binary).isExecutable()) << "build plindo-host first";
        // The tool's path inside the fake host's system tree; its folder is created before the
        // link is made.
        const QString ditto = host.paths.system(QStringLiteral("/usr/bin/ditto"));
        QDir().mkpath(QFileInfo(ditto).path());
        ASSERT_TRUE(QFile::link(binary, ditto));
        // Each call the code under test makes to ditto starts the linked binary as a real process.
        // If it runs past 60000 ms it becomes a platform error; otherwise its exit code and both
        // output streams are returned.
        host.tools.on(QStringLiteral("/usr/bin/ditto"),
                      [ditto](const QStringList& arguments) -> Result<ToolOutput> {
                          QProcess process;
                          process.start(ditto, arguments);
                          if (!process.waitForFinished(60000))
                              return Error::platform(QStringLiteral("ditto did not finish"));
                          return ToolOutput{process.exitCode(), process.readAllStandardOutput(),
                                            process.readAllStandardError()};
                      });
        // Generous: only a test that exercises the stall time-out sets a short one, so a slow or
        // busy machine cannot turn a healthy transfer into "The request timed out."
        center_.emplace(host.platform, catalog, settings(std::chrono::seconds(120)));
    }

    // The center is released before the server, so no transfer of the center outlives the server
    // it is talking to.
    void TearDown() override {
        center_.reset();
        server_.reset();
    }

    // An aerial item that downloads from the loopback server at path and gives no expected size.
    SystemWallpaperItem aerial(const QString& id, const QString& path) const {
        SystemWallpaperItem item;
        item.id = id;
        item.name = QStringLiteral("Aerial ") + id;
        item.kind = SystemWallpaperItem::Kind::aerial;
        item.download = SystemWallpaperItem::DownloadInfo{server_->url(path), false, std::nullopt};
        return item;
    }
    // The id takes the form "dynamic-" plus the name, the same form the catalog uses for listed
    // dynamic pictures such as "dynamic-BRK".
    SystemWallpaperItem dynamic(const QString& name, const QString& path) const {
        SystemWallpaperItem item;
        item.id = QStringLiteral("dynamic-") + name;
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::dynamic;
        item.download = SystemWallpaperItem::DownloadInfo{server_->url(path), true, std::nullopt};
        return item;
    }

    // Where a finished aerial must land: the aerials folder, with the id as the file name and a
    // .mov extension.
    QString aerialFile(const QString& id) const {
        return catalog.aerialsDirectory() + '/' + id + QStringLiteral(".mov");
    }
    // Where a finished dynamic picture must land: a folder named by the sanitized picture name,
    // holding content.heic.
    QString dynamicContent(const QString& name) const {
        return catalog.dynamicDirectory() + '/' + SystemWallpaperCatalog::sanitized(name) +
               QStringLiteral("/content.heic");
    }
    // What the downloads left in the temporary folder (transfer files, unpacking folders).
    QStringList temporaryLeftovers() const {
        return QDir(host.paths.temporaryDirectory())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // await gives nothing when the task misses its deadline. That case is turned into a platform
    // error, so a hung download fails the test as an ordinary failed result.
    Result<QUrl> download(const SystemWallpaperItem& item) {
        auto result = await(center_->ensureDownloaded(item));
        if (!result)
            return Error::platform(QStringLiteral("the download did not finish in time"));
        return *result;
    }

    // Every fraction the center published for `id`, in order.
    // Records the entry's fraction at every announced change, read as a view reads it: through the
    // "progress" property.
    void watchProgress(const QString& id) {
        // The list is shared between the slot and the fixture, so it is still readable after the
        // connection has recorded into it.
        auto values = std::make_shared<QList<double>>();
        // Using the center as the context object ends the connection when the center is released
        // or replaced.
        QObject::connect(&*center_, &WallpaperDownloadCenter::progressChanged, &*center_,
                         [this, id, values] {
                             const QVariantMap map = center_->property("progress").toMap();
                             // Only changes that still list this id are recorded; a change that
                             // only removes the entry adds no value.
                             if (map.contains(id))
                                 values->append(map.value(id).toDouble());
                         });
        progressLog_ = values;
    }
    // Empty when watchProgress was never called.
    QList<double> progressSeen() const { return progressLog_ ? *progressLog_ : QList<double>{}; }

    // Each archive gets a new numbered file name, so an earlier archive is never overwritten while
    // the server may still read it. A failed write ends this helper and the test at once.
    void serveZip(const QString& path, const ZipBuilder& zip) {
        const QString file =
            zipsDir_.filePath(QString::number(++zipCount_) + QStringLiteral(".zip"));
        ASSERT_TRUE(zip.write(file));
        server_->serve(path, readFile(file));
    }

    // Held in an optional so tests can replace the center with other settings, or release it while
    // a task is still waiting.
    std::optional<WallpaperDownloadCenter> center_;
    std::shared_ptr<QList<double>> progressLog_;
    QTemporaryDir zipsDir_;
    int zipCount_ = 0;
};

TEST_F(DownloadCenter, AnAerialLandsInTheAerialsFolderWithStepwiseProgress) {
    const QByteArray body = movie({.side = 256, .frames = 16});
    // 3 << 20 is 3,145,728 bytes: a body large enough for many progress changes.
    ASSERT_GT(body.size(), 3 << 20) << "ffmpeg could not make the test movie";
    server_->serve(QStringLiteral("/a.mov"), body);
    watchProgress(QStringLiteral("A1"));

    const Result<QUrl> url = download(aerial(QStringLiteral("A1"), QStringLiteral("/a.mov")));
    ASSERT_TRUE(url) << url.error().localizedDescription().toStdString();
    EXPECT_EQ(*url, QUrl::fromLocalFile(aerialFile(QStringLiteral("A1"))));
    EXPECT_EQ(readFile(aerialFile(QStringLiteral("A1"))), body);

    const QList<double> seen = progressSeen();
    ASSERT_FALSE(seen.isEmpty());
    // With steps of at least 0.01 from a value above zero up to 1.0, no more than 101 values can
    // come.
    EXPECT_LE(seen.size(), 101);
    EXPECT_EQ(seen.last(), 1.0);
    // Every step moves by at least 0.01, except the final 1.0, which always comes and may follow
    // closely on the one before it.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i)
        EXPECT_GE(seen[i] - seen[i - 1], 0.01 - 1e-9)
            << "step " << i << " of " << seen.size() << ": " << seen[i];
    if (seen.size() >= 2) {
        EXPECT_GT(seen.last(), seen[seen.size() - 2]);
    }
    EXPECT_GT(seen.first(), 0.0);
    // A finished download removes its entry from the progress map, and the id is no longer
    // downloading.
    EXPECT_TRUE(center_->progress().isEmpty());
    EXPECT_FALSE(center_->isDownloading(QStringLiteral("A1")));
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(' ').toStdString();
}

TEST_F(DownloadCenter, TwoCallersShareOneTransferAndGetTheSameFile) {
    server_->serve(QStringLiteral("/shared.mov"), movie({.side = 128, .frames = 20}));
    const auto item = aerial(QStringLiteral("S"), QStringLiteral("/shared.mov"));
    // Both requests are made before either is awaited, so the second one arrives while the first
    // transfer is still running.
    auto first = center_->ensureDownloaded(item);
    auto second = center_->ensureDownloaded(item);
    EXPECT_TRUE(center_->isDownloading(QStringLiteral("S")));
    const auto a = await(std::move(first));
    const auto b = await(std::move(second));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(*a && *b);
    EXPECT_EQ(a->value(), b->value());
    // The server saw a single request for both callers.
    EXPECT_EQ(server_->requests(QStringLiteral("/shared.mov")), 1);
}

// The server answers with 404 and the body "no such archive".
TEST_F(DownloadCenter, TwoCallersShareOneFailureWithTheExactText) {
    server_->serveStatus(QStringLiteral("/gone.zip"), 404, "no such archive");
    const auto item = dynamic(QStringLiteral("Sonoma Horizon"), QStringLiteral("/gone.zip"));
    auto first = center_->ensureDownloaded(item);
    auto second = center_->ensureDownloaded(item);
    const auto a = await(std::move(first));
    const auto b = await(std::move(second));
    ASSERT_TRUE(a && b);
    ASSERT_FALSE(*a);
    ASSERT_FALSE(*b);
    // An HTTP error status becomes badResponse, and its description includes the status code; both
    // callers get identical text.
    EXPECT_TRUE(a->error().is(WallpaperDownloadError::badResponse));
    EXPECT_EQ(a->error().localizedDescription(),
              "Apple's server refused the download for \"Sonoma Horizon\" (HTTP 404). Your current "
              "wallpapers were not changed. Try again later, or pick another wallpaper.");
    EXPECT_EQ(b->error().localizedDescription(), a->error().localizedDescription());
    EXPECT_EQ(server_->requests(QStringLiteral("/gone.zip")), 1);
    // The failed download creates no content file and leaves nothing in the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(dynamicContent(QStringLiteral("Sonoma Horizon"))));
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
}

TEST_F(DownloadCenter, BrokenTransfersFailLeaveNothingAndKeepTheEntryListedAsBefore) {
    struct Case {
        const char* what;
        Ending ending;
        std::chrono::seconds stall; // short only where the stall time-out is what is tested
        UrlLoadingError expected;
    };
    // The cut case keeps the two-minute stall limit, so only the lost connection can end it; the
    // stall case has a one-second limit, so the time-out ends it.
    const Case cases[] = {
        {"body cut short", Ending::cutShort, std::chrono::seconds(120),
         UrlLoadingError::networkConnectionLost},
        {"stalled server", Ending::stall, std::chrono::seconds(1), UrlLoadingError::timedOut},
    };
    // A dynamic picture the catalog lists with a download from the loopback server.
    touch(desktopPictures() + QStringLiteral("/.thumbnails/BRK.heic"));
    // Registers "BRK" with a 4096-byte download size, so the catalog lists it as "dynamic-BRK"
    // with a download from this server.
    assetList({QVariantMap{{"DesktopPictureID", "BRK"},
                           {"__BaseURL", server_->url(QStringLiteral("/dynamic/")).toString()},
                           {"__RelativePath", "BRK.zip"},
                           {"_DownloadSize", 4096}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new center for each case, so each case runs with its own stall limit.
        center_.emplace(host.platform, catalog, settings(c.stall));
        // A forced listing, taken as the entry before the download.
        const auto before = catalog.items(true);
        const auto* entry = find(before, QStringLiteral("dynamic-BRK"));
        ASSERT_TRUE(entry);
        ASSERT_FALSE(entry->isDownloaded());

        Response response;
        // A 1 MiB body of which only 300 KiB are sent before the case's ending.
        response.body = pattern(1 << 20, 'b');
        response.ending = c.ending;
        response.sendBytes = 300 * 1024;
        server_->setResponse(QStringLiteral("/dynamic/BRK.zip"), response);

        const Result<QUrl> result = download(*entry);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(c.expected))
            << result.error().localizedDescription().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dynamicContent(entry->name)));
        EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(' ').toStdString();
        EXPECT_TRUE(center_->progress().isEmpty());

        const auto after = catalog.items(false);
        const auto* again = find(after, QStringLiteral("dynamic-BRK"));
        ASSERT_TRUE(again);
        // After the failure an unforced listing still shows the entry exactly as before.
        EXPECT_EQ(*again, *entry);
    }
}

// With no length given, no fraction can be computed during the transfer, so the only value
// published is the final 1.0.
TEST_F(DownloadCenter, AServerWithoutALengthReportsOnlyTheFinalOne) {
    Response response;
    response.body = movie({.side = 256, .frames = 10});
    response.ending = Ending::noLength;
    server_->setResponse(QStringLiteral("/nolength.mov"), response);
    watchProgress(QStringLiteral("N"));

    const Result<QUrl> url = download(aerial(QStringLiteral("N"), QStringLiteral("/nolength.mov")));
    ASSERT_TRUE(url) << url.error().localizedDescription().toStdString();
    EXPECT_EQ(readFile(aerialFile(QStringLiteral("N"))), response.body);
    EXPECT_EQ(progressSeen(), QList<double>{1.0});
}

// A body without a length that stops early, whether the server closes cleanly or the connection
// just ends, is never kept: the catalog's size catches it, and without one a movie must open whole.
TEST_F(DownloadCenter, ABodyCutShortWithoutALengthIsRefusedAndNothingIsKept) {
    // The same kind of movie twice, once with its index at the start and once at the end
    // (indexFirst = false).
    const QByteArray indexFirst = movie({.side = 128, .frames = 20});
    const QByteArray indexLast = movie({.side = 128, .frames = 20, .indexFirst = false});
    ASSERT_GT(indexFirst.size(), 900000) << "ffmpeg could not make the test movie";
    struct Case {
        const char* what;
        Ending ending;
        QByteArray body;
        bool sized; // the catalog gives the size
        bool zip;
    };
    // An archive holding one 600000-byte picture under AssetData.
    const QByteArray zip = [&] {
        const QString file = zipsDir_.filePath(QStringLiteral("cut.zip"));
        ZipBuilder().file(QStringLiteral("AssetData/CUT.heic"), pattern(600000, 'z')).write(file);
        return readFile(file);
    }();
    const Case cases[] = {
        {"movie, size known, clean close", Ending::noLengthCutShort, indexFirst, true, false},
        {"movie, size known, dropped", Ending::noLengthDropped, indexFirst, true, false},
        {"movie, index first, clean close", Ending::noLengthCutShort, indexFirst, false, false},
        {"movie, index first, dropped", Ending::noLengthDropped, indexFirst, false, false},
        {"movie, index last, clean close", Ending::noLengthCutShort, indexLast, false, false},
        {"archive, size known, clean close", Ending::noLengthCutShort, zip, true, true},
        {"archive, size known, dropped", Ending::noLengthDropped, zip, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response response;
        response.body = c.body;
        response.ending = c.ending;
        // The server sends only the first half of each body (integer division) before its ending.
        response.sendBytes = c.body.size() / 2;
        server_->setResponse(QStringLiteral("/cut"), response);
        SystemWallpaperItem item = c.zip ? dynamic(QStringLiteral("Cut"), QStringLiteral("/cut"))
                                         : aerial(QStringLiteral("CUT"), QStringLiteral("/cut"));
        // Gives the full body size as the catalog's expected size, which lets the center compare
        // it with the bytes received.
        if (c.sized)
            item.download->expectedSize = c.body.size();

        const Result<QUrl> result = download(item);
        ASSERT_FALSE(result);
        // Without close_notify the transfer itself may already tell that the stream was cut
        // (TLS reports the unexpected end for some cuts and not for others).
        const bool transportNoticed = c.ending == Ending::noLengthDropped &&
                                      result.error().is(UrlLoadingError::networkConnectionLost);
        if (!transportNoticed) {
            EXPECT_TRUE(result.error().is(WallpaperDownloadError::incomplete))
                << result.error().localizedDescription().toStdString();
            // With a known size the text gives received and expected byte counts. For example, a
            // 1,000,000-byte body gives "(500000 of 1000000 bytes)". Without a size only aerial
            // movies occur, so the unsized text always names "Aerial CUT".
            const QString expected =
                c.sized ? QStringLiteral("The download for \"%1\" did not arrive whole (%2 of %3 "
                                         "bytes). Your current wallpapers were not changed. Try "
                                         "again later.")
                              .arg(item.name)
                              .arg(c.body.size() / 2)
                              .arg(c.body.size())
                        : QStringLiteral("The download for \"Aerial CUT\" is not a complete, "
                                         "playable movie. Your current wallpapers were not "
                                         "changed. Try again later.");
            EXPECT_EQ(result.error().localizedDescription(), expected);
        }
        EXPECT_FALSE(QFileInfo::exists(aerialFile(QStringLiteral("CUT"))));
        EXPECT_FALSE(QFileInfo::exists(dynamicContent(QStringLiteral("Cut"))));
        // Not even a hidden partial file may stay in the aerials folder.
        EXPECT_EQ(QDir(catalog.aerialsDirectory()).entryList(QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(' ').toStdString();
    }

    // The same bodies whole are kept.
    for (const bool sized : {true, false}) {
        Response response;
        response.body = indexFirst;
        response.ending = Ending::noLength;
        server_->setResponse(QStringLiteral("/whole"), response);
        SystemWallpaperItem item = aerial(QStringLiteral("CUT"), QStringLiteral("/whole"));
        if (sized)
            item.download->expectedSize = indexFirst.size();
        const Result<QUrl> result = download(item);
        ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
        EXPECT_EQ(readFile(aerialFile(QStringLiteral("CUT"))), indexFirst);
    }
}

TEST_F(DownloadCenter, CancellingEndsAStalledTransferLongBeforeItsTimeOut) {
    center_.emplace(host.platform, catalog, settings(std::chrono::seconds(120)));
    Response response;
    response.body = pattern(1 << 20, 'c');
    response.ending = Ending::stall;
    response.sendBytes = 100 * 1024;
    server_->setResponse(QStringLiteral("/slow.mov"), response);
    const auto item = aerial(QStringLiteral("C"), QStringLiteral("/slow.mov"));

    auto task = center_->ensureDownloaded(item);
    // Waits until the transfer has published progress, so the cancel reaches a running transfer
    // and not one that has not started yet.
    ASSERT_TRUE(waitUntil([&] { return center_->progress().contains(QStringLiteral("C")); }));
    center_->cancel(QStringLiteral("C"));
    // Far less than the two-minute stall time-out.
    const auto result = await(std::move(task), 10000);
    ASSERT_TRUE(result.has_value()) << "the cancelled transfer did not end";
    ASSERT_FALSE(*result);
    // Cancelling one id ends with UrlLoadingError::cancelled and the short text "cancelled".
    // Releasing the whole center gives a different error, as the last test shows.
    EXPECT_TRUE(result->error().is(UrlLoadingError::cancelled));
    EXPECT_EQ(result->error().localizedDescription(), "cancelled");
    EXPECT_FALSE(QFileInfo::exists(aerialFile(QStringLiteral("C"))));
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
    EXPECT_FALSE(center_->isDownloading(QStringLiteral("C")));
}

TEST_F(DownloadCenter, ArchivesGiveTheirLargestTopLevelPicture) {
    const QByteArray bigPng = pattern(200000, 'P');
    const QByteArray smallHeic = pattern(1000, 'H');
    const QByteArray heic = pattern(5000, 'h');
    struct Case {
        const char* what;
        ZipBuilder zip;
        std::optional<QByteArray> content; // none: extractionFailed
    };
    // Pictures in AssetData win over a larger one outside it. Only .heic and .png count, checked
    // without regard to case. The largest picture wins among them, and deeper folders are not
    // searched. An entry whose path leaves the archive fails the whole archive, even when a usable
    // picture sits beside it.
    const Case cases[] = {
        {"pictures in AssetData (a bigger one outside it is ignored)",
         ZipBuilder()
             .file(QStringLiteral("AssetData/a.heic"), heic)
             .file(QStringLiteral("AssetData/b.heic"), smallHeic)
             .file(QStringLiteral("outside.png"), bigPng),
         heic},
        {"pictures at the top level", ZipBuilder().file(QStringLiteral("x.HEIC"), heic), heic},
        {"a large PNG beside a small HEIC",
         ZipBuilder()
             .file(QStringLiteral("small.heic"), smallHeic)
             .file(QStringLiteral("large.png"), bigPng),
         bigPng},
        {"only a .jpeg", ZipBuilder().file(QStringLiteral("only.jpeg"), bigPng), std::nullopt},
        {"pictures only in a deeper folder",
         ZipBuilder().file(QStringLiteral("AssetData/deeper/a.heic"), heic), std::nullopt},
        {"no picture at all", ZipBuilder().file(QStringLiteral("readme.txt"), "hello"),
         std::nullopt},
        {"a zip-slip entry",
         ZipBuilder()
             .file(QStringLiteral("../../escape.png"), bigPng)
             .file(QStringLiteral("ok.heic"), heic),
         std::nullopt},
        {"not a zip archive", ZipBuilder(), std::nullopt},
    };
    // Counts the cases, so each one gets its own name and server path.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Dynamic %1").arg(++n);
        const QString path = QStringLiteral("/dynamic/%1.zip").arg(n);
        // The empty ZipBuilder of this case is not written; the server sends bytes that are not a
        // real archive.
        if (QByteArray(c.what) == "not a zip archive")
            server_->serve(path, "PK but not really");
        else
            serveZip(path, c.zip);

        const Result<QUrl> result = download(dynamic(name, path));
        if (c.content) {
            ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
            EXPECT_EQ(*result, QUrl::fromLocalFile(dynamicContent(name)));
            EXPECT_EQ(readFile(dynamicContent(name)), *c.content);
        } else {
            ASSERT_FALSE(result);
            EXPECT_TRUE(result.error().is(WallpaperDownloadError::extractionFailed));
            EXPECT_EQ(result.error().localizedDescription(),
                      "The downloaded package for \"" + name +
                          "\" could not be unpacked. Nothing was changed.");
            EXPECT_FALSE(QFileInfo::exists(dynamicContent(name)));
        }
        // Neither the package nor its unpacking folder stays behind; nothing escaped.
        EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(' ').toStdString();
        // The zip-slip entry must not appear just above the temporary folder.
        EXPECT_FALSE(
            QFileInfo::exists(host.paths.temporaryDirectory() + QStringLiteral("/../escape.png")));
    }
}

TEST_F(DownloadCenter, ADownloadedDynamicPictureIsListedAsDownloaded) {
    touch(desktopPictures() + QStringLiteral("/.thumbnails/SNM.heic"));
    // The listed entry carries no _DownloadSize, unlike BRK.
    assetList({QVariantMap{{"DesktopPictureID", "SNM"},
                           {"__BaseURL", server_->url(QStringLiteral("/dynamic/")).toString()},
                           {"__RelativePath", "SNM.zip"}}});
    serveZip(QStringLiteral("/dynamic/SNM.zip"),
             ZipBuilder().file(QStringLiteral("AssetData/SNM.heic"), pattern(4000, 'd')));
    const auto before = catalog.items(false);
    const auto* entry = find(before, QStringLiteral("dynamic-SNM"));
    ASSERT_TRUE(entry && !entry->isDownloaded());

    ASSERT_TRUE(download(*entry));
    // The center dropped the cached listing, so an unforced listing sees the new file.
    const auto after = catalog.items(false);
    const auto* downloaded = find(after, QStringLiteral("dynamic-SNM"));
    ASSERT_TRUE(downloaded);
    EXPECT_TRUE(downloaded->isDownloaded());
    // Once the file is on disk, the listing carries no download info for the entry.
    EXPECT_FALSE(downloaded->download.has_value());
}

// A finished download is not reused: the same item asked again fetches again and overwrites the
// file with the second body.
TEST_F(DownloadCenter, ANewRequestAfterAFinishedOneDownloadsAgainAndReplacesTheFile) {
    const QByteArray first = movie({.frames = 10});
    const QByteArray second = movie({.frames = 12});
    ASSERT_NE(first, second);
    server_->serve(QStringLiteral("/r.mov"), first);
    const auto item = aerial(QStringLiteral("R"), QStringLiteral("/r.mov"));
    ASSERT_TRUE(download(item));
    server_->serve(QStringLiteral("/r.mov"), second);
    ASSERT_TRUE(download(item));
    EXPECT_EQ(server_->requests(QStringLiteral("/r.mov")), 2);
    EXPECT_EQ(readFile(aerialFile(QStringLiteral("R"))), second);
}

// An item with a local URL returns that URL without any transfer, even though no file exists at
// that path. An item with neither a local URL nor download info fails with noSource, and its text
// names the item.
TEST_F(DownloadCenter, EntriesOnDiskOrWithoutASourceNeedNoTransfer) {
    auto local = aerial(QStringLiteral("L"), QStringLiteral("/never"));
    local.localContentURL = QUrl::fromLocalFile(QStringLiteral("/removed/meanwhile.mov"));
    const Result<QUrl> onDisk = download(local);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, *local.localContentURL);

    auto sourceless = aerial(QStringLiteral("X"), QStringLiteral("/never"));
    sourceless.name = QStringLiteral("Lonely");
    sourceless.download.reset();
    const Result<QUrl> none = download(sourceless);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().is(WallpaperDownloadError::noSource));
    EXPECT_EQ(none.error().localizedDescription(),
              "\"Lonely\" has no downloadable source registered by macOS.");
    EXPECT_EQ(server_->totalRequests(), 0);
}

// Aerial ids come from the agent's manifest and name the downloaded file directly.
TEST_F(DownloadCenter, AerialIdsThatWouldLeaveTheAerialsFolderAreRefused) {
    server_->serve(QStringLiteral("/evil"), "x");
    // Ids with parent steps, or with a backslash, would make a file name outside the aerials
    // folder; each is refused as noSource before any request is sent.
    const SystemWallpaperItem items[] = {
        aerial(QStringLiteral("../../evil"), QStringLiteral("/evil")),
        aerial(QStringLiteral(".."), QStringLiteral("/evil")),
        aerial(QStringLiteral("a\\b"), QStringLiteral("/evil"))};
    for (const auto& item : items) {
        SCOPED_TRACE(item.id.toStdString());
        const Result<QUrl> result = download(item);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(WallpaperDownloadError::noSource));
        EXPECT_FALSE(center_->isDownloading(item.id));
    }
    EXPECT_EQ(server_->totalRequests(), 0);
}

TEST_F(DownloadCenter, AServerTheSystemDoesNotTrustIsRefused) {
    // Default settings add no extra certificate authority, so the loopback server's certificate is
    // not trusted.
    center_.emplace(host.platform, catalog, DownloadSettings{}); // the system's store alone
    server_->serve(QStringLiteral("/t.mov"), "trusted?");
    const Result<QUrl> result = download(aerial(QStringLiteral("T"), QStringLiteral("/t.mov")));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(UrlLoadingError::serverCertificateUntrusted))
        << result.error().localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(aerialFile(QStringLiteral("T"))));
}

TEST_F(DownloadCenter, PlainHttpIsNotFetched) {
    auto item = aerial(QStringLiteral("H"), QStringLiteral("/h.mov"));
    // The same loopback address with its scheme changed to http is refused as unsupportedURL.
    item.download->remoteURL.setScheme(QStringLiteral("http"));
    const Result<QUrl> result = download(item);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(UrlLoadingError::unsupportedURL))
        << result.error().localizedDescription().toStdString();
}

TEST_F(DownloadCenter, ReleasingTheCenterEndsWaitingCallersWithCancelled) {
    center_.emplace(host.platform, catalog, settings(std::chrono::seconds(120)));
    Response response;
    response.body = pattern(1 << 20, 'q');
    response.ending = Ending::stall;
    response.sendBytes = 10 * 1024;
    server_->setResponse(QStringLiteral("/q.mov"), response);
    auto task = center_->ensureDownloaded(aerial(QStringLiteral("Q"), QStringLiteral("/q.mov")));
    // Waits until the server has received the request, so the transfer is in progress when the
    // center is released.
    ASSERT_TRUE(waitUntil([&] { return server_->requests(QStringLiteral("/q.mov")) == 1; }));
    center_.reset();
    const auto result = await(std::move(task), 10000);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    // Releasing the center ends the waiting caller with WallpaperDownloadError::cancelled and its
    // full sentence. Cancelling one id gives UrlLoadingError::cancelled instead.
    EXPECT_TRUE(result->error().is(WallpaperDownloadError::cancelled));
    EXPECT_EQ(result->error().localizedDescription(), "The wallpaper download was cancelled.");
}

} // namespace
} // namespace plindo::test
