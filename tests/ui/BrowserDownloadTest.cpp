// The browser over the real catalog folders and the real download center, against a loopback HTTPS
// server: an aerial that is not on disk shows its progress on its tile, then the prefixed toast; a
// server that answers 404 gives the alert with the download error's text and changes nothing.
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "catalog/WallpaperDownloadError.h"
#include "support/Await.h"
#include "support/FakeBrowserBackend.h"
#include "support/Fakes.h"
#include "support/LoopbackCertificates.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestMovie.h"
#include "ui/SystemWallpaperBrowserModel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Downloads through the real center into the real catalog folders; the pair stays fake.
class CenterBackend : public FakeBrowserBackend {
public:
    // Re-emits the center's progress as the backend's downloadProgressChanged, which is how the
    // browser hears about fractions from a real download.
    CenterBackend(SystemWallpaperCatalog& catalog, WallpaperDownloadCenter& center)
        : catalog_(catalog), center_(center) {
        connect(&center_, &WallpaperDownloadCenter::progressChanged, this,
                &BrowserBackend::downloadProgressChanged);
    }
    // The bool is ignored. Each listed item is marked local only when `<aerials>/<id>.mov` exists,
    // so a finished download turns into a downloaded tile the next time items are read.
    QList<SystemWallpaperItem> items(bool) override {
        QList<SystemWallpaperItem> result = listing;
        for (SystemWallpaperItem& item : result) {
            const QString file = catalog_.aerialsDirectory() + '/' + item.id + ".mov";
            if (QFileInfo::exists(file))
                item.localContentURL = QUrl::fromLocalFile(file);
        }
        return result;
    }
    QHash<QString, double> downloadProgress() const override { return center_.progress(); }
    // Hands the item to the real center and returns its result unchanged; the center owns the file
    // placement and any error.
    QCoro::Task<Result<QUrl>> ensureDownloaded(SystemWallpaperItem item) override {
        QCoro::Task<Result<QUrl>> download = center_.ensureDownloaded(std::move(item));
        Result<QUrl> file = co_await download;
        co_return file;
    }
    // Reports the real catalog's folders, so the browser sees the same paths the center writes
    // into.
    QStringList catalogOwnedDirectories() const override {
        return {catalog_.postersDirectory(), catalog_.aerialsDirectory(),
                catalog_.dynamicDirectory(), catalog_.appleAerialVideosDirectory()};
    }

private:
    SystemWallpaperCatalog& catalog_;
    WallpaperDownloadCenter& center_;
};

class BrowserDownloadTest : public ::testing::Test {
protected:
    // The order is required. The certificates must exist before the server, and the server before
    // the item's URL. The center needs the CA in its settings and made directories, the backend
    // needs the center, and the browser needs the backend. Any failed ASSERT here ends the test
    // before its body runs.
    void SetUp() override {
        certificates = LoopbackCertificates::generate(certificatesDir.path());
        ASSERT_TRUE(certificates) << "openssl could not make the test certificates";
        server.emplace(*certificates);
        ASSERT_TRUE(server->isListening());
        QFile ca(certificates->caFile);
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        DownloadSettings settings;
        // Trusts the loopback server's freshly generated CA for this center only.
        settings.extraCertificateAuthorities = ca.readAll();
        settings.stallTimeout = std::chrono::seconds(120); // no test here waits for it
        catalog.makeDirectories();
        center.emplace(host.platform, catalog, settings);
        backend.emplace(catalog, *center);
        SystemWallpaperItem item;
        item.id = "ABCD-1";
        item.name = "Coastline";
        item.kind = SystemWallpaperItem::Kind::aerial;
        item.collection = WallpaperCollection::macOS26;
        // The item's download points at the loopback server; each test decides what that path
        // answers.
        item.download = SystemWallpaperItem::DownloadInfo{server->url("/coast.mov"), false, {}};
        backend->listing = {item};
        browser.emplace(host.platform, *backend, nullptr);
        browser->appear();
        // Every test starts with the listing already loaded into the browser.
        ASSERT_TRUE(waitUntil([&] { return browser->hasLoaded(); }));
    }

    // Declaration order is construction order: catalog reads host.platform, so host must come
    // first. The optionals are destroyed in reverse, browser before backend before center before
    // server.
    TestPlatform host;
    SystemWallpaperCatalog catalog{host.platform};
    QTemporaryDir certificatesDir;
    std::optional<LoopbackCertificates> certificates;
    std::optional<LoopbackHttpsServer> server;
    std::optional<WallpaperDownloadCenter> center;
    std::optional<CenterBackend> backend;
    std::optional<SystemWallpaperBrowserModel> browser;
};

TEST_F(BrowserDownloadTest, AerialNotOnDiskDownloadsThenGoesLiveToTheLockScreen) {
    const QString movie = certificatesDir.filePath("coast.mov");
    // A small clip of 21 frames at side 256, written next to the certificates and served from
    // there. The message names the usual cause of failure.
    ASSERT_TRUE(TestMovie::write(movie, {.side = 256, .frames = 21})) << "ffmpeg is needed";
    server->serveFile("/coast.mov", movie);
    bool sawProgress = false;
    // Set from any dataChanged in which the tile carries a download fraction, so progress must
    // have reached the tile at some point during the download.
    QObject::connect(browser->tiles(), &QAbstractItemModel::dataChanged, [&] {
        if (const auto tile = browser->tiles()->tile("ABCD-1"); tile && tile->downloadFraction)
            sawProgress = true;
    });
    browser->perform("ABCD-1", true);
    // Waits up to 20 seconds for either outcome, so a failed download fails on the expectations
    // below with its alert text rather than on a timeout.
    ASSERT_TRUE(waitUntil(
        [&] { return browser->notices()->hasToast() || browser->notices()->hasAlert(); }, 20000));
    // Checked first so that an unexpected failure prints the alert message.
    EXPECT_EQ(browser->notices()->alertMessage(), "");
    EXPECT_EQ(browser->notices()->toastMessage(), "Downloaded. Your lock screen is set");
    EXPECT_TRUE(sawProgress);
    ASSERT_EQ(backend->applies.size(), 1);
    EXPECT_EQ(backend->applies[0].login->kind(), LoginSource::Kind::video);
    // The applied lock-screen video is the file the center placed in the aerials folder under the
    // item's id.
    EXPECT_EQ(backend->applies[0].login->url().toLocalFile(),
              catalog.aerialsDirectory() + "/ABCD-1.mov");
    const auto tile = browser->tiles()->tile("ABCD-1");
    EXPECT_TRUE(tile->isCurrentLock);
    EXPECT_TRUE(tile->isDownloaded);
    EXPECT_FALSE(tile->busy());
}

TEST_F(BrowserDownloadTest, NotFoundGivesTheAlertAndChangesNothing) {
    // Any request for the clip gets a 404 with no body.
    server->serveStatus("/coast.mov", 404);
    browser->perform("ABCD-1", false);
    ASSERT_TRUE(waitUntil([&] { return browser->notices()->hasAlert(); }, 20000));
    EXPECT_EQ(browser->notices()->alertTitle(), "Could not use \"Coastline\"");
    EXPECT_EQ(browser->notices()->alertMessage(),
              WallpaperDownloadErrors::badResponse("Coastline", 404).localizedDescription());
    EXPECT_TRUE(backend->applies.isEmpty());
    EXPECT_FALSE(browser->notices()->hasToast());
    // A failed download leaves no partial file under the final name.
    EXPECT_FALSE(QFileInfo::exists(catalog.aerialsDirectory() + "/ABCD-1.mov"));
    // The tile may still be busy when the alert appears, so its release is awaited separately.
    EXPECT_TRUE(waitUntil([&] { return !browser->tiles()->tile("ABCD-1")->busy(); }));
}

} // namespace
