// Download throughput: a 1 GiB movie from a loopback HTTPS server, fetched by our download center
// and by `curl -o` side by side (alternating, median of five each, both as child processes of this
// program, so process start and TLS set-up count for both). Our download is on disk when it ends
// (synced before it takes its name), curl's plain `-o` only in the page cache; `curl -o F && sync
// F` is the anchor that does the same work, printed next to the plain one. Also counts the progress
// updates the center publishes per download and compares our peak memory for 1 GiB against 64 MiB
// (the body streams to the file, so it should not grow with the size).
//
// The child is this program: "--child URL CA_FILE WORK_DIR" downloads one aerial through the center
// and prints "updates N".
#include "BenchSupport.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "platform/Paths.h"
#include "support/LoopbackCertificates.h"
#include "support/TestMovie.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// Downloads per side; the ratios are of their medians.
constexpr int rounds = 5;

// Every location under one work folder.
class WorkPaths : public plindo::Paths {
public:
    explicit WorkPaths(QString root) : root_(std::move(root)) {}
    QString system(const QString& path) const override { return root_ + path; }
    QString homeDirectory() const override { return root_ + QStringLiteral("/home"); }
    QString applicationSupportDirectory() const override {
        return homeDirectory() + QStringLiteral("/Library/Application Support");
    }
    QString temporaryDirectory() const override { return root_ + QStringLiteral("/tmp"); }

private:
    QString root_;
};

int child(const QString& url, const QString& caFile, const QString& work) {
    WorkPaths paths(work);
    QDir().mkpath(paths.temporaryDirectory());
    plindo::Platform platform;
    platform.paths = &paths;
    plindo::SystemWallpaperCatalog catalog(platform);
    plindo::WallpaperDownloadCenter center(platform, catalog,
                                           plindo::DownloadSettings::trusting(caFile));
    int updates = 0;
    QObject::connect(&center, &plindo::WallpaperDownloadCenter::progressChanged, &center, [&] {
        if (center.progress().contains(QStringLiteral("BENCH")))
            ++updates;
    });
    plindo::SystemWallpaperItem item;
    item.id = QStringLiteral("BENCH");
    item.name = QStringLiteral("Bench");
    item.kind = plindo::SystemWallpaperItem::Kind::aerial;
    item.download = plindo::SystemWallpaperItem::DownloadInfo{QUrl(url), false, std::nullopt};

    QEventLoop loop;
    std::optional<plindo::Result<QUrl>> outcome;
    auto run = [&]() -> QCoro::Task<void> {
        outcome = co_await center.ensureDownloaded(item);
        loop.quit();
    };
    QElapsedTimer transfer;
    transfer.start();
    auto task = run();
    if (!outcome)
        loop.exec();
    const double transferSeconds = transfer.nsecsElapsed() / 1e9;
    if (!*outcome) {
        std::fprintf(stderr, "download failed: %s\n",
                     qPrintable(outcome->error().localizedDescription()));
        return 1;
    }
    std::printf("updates %d\n", updates);
    std::printf("transfer %.6f\n", transferSeconds);
    return 0;
}

// A file holding a whole HTTP response whose body is a playable movie of `size` bytes (a small
// movie padded to the size), since the center keeps only movies that play.
bool writeResponseFile(const QString& path, qint64 size) {
    const QString moviePath = path + QStringLiteral(".mov");
    if (!plindo::test::TestMovie::write(moviePath, {.paddedSize = size}))
        return false;
    QFile movie(moviePath);
    QFile file(path);
    if (!movie.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               QByteArray::number(movie.size()) + "\r\n\r\n");
    while (!movie.atEnd())
        if (file.write(movie.read(1 << 20)) < 0)
            return false;
    movie.remove();
    return true;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForPort(quint16 port) {
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4]);

    QTemporaryDir dir;
    const auto certificates = plindo::test::LoopbackCertificates::generate(dir.filePath("tls"));
    if (!certificates) {
        std::fputs("could not make certificates\n", stderr);
        return 1;
    }
    const QString served = dir.filePath("served");
    QDir().mkpath(served);
    if (!writeResponseFile(served + "/big.http", qint64(1) << 30) ||
        !writeResponseFile(served + "/small.http", qint64(64) << 20)) {
        std::fputs("could not write the served files\n", stderr);
        return 1;
    }
    const quint16 port = freePort();
    QProcess server;
    server.setWorkingDirectory(served);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start("openssl", {"s_server", "-quiet", "-HTTP", "-accept",
                             QStringLiteral("127.0.0.1:%1").arg(port), "-cert",
                             certificates->certificateFile, "-key", certificates->keyFile});
    if (!server.waitForStarted() || !waitForPort(port)) {
        std::fputs("could not start openssl s_server\n", stderr);
        return 1;
    }
    const auto url = [port](const char* path) {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    };
    const QString work = dir.filePath("work");
    const QString self = QCoreApplication::applicationFilePath();
    const QString bigUrl = url("/big.http");
    const QString log = dir.filePath("child.log");

    std::vector<double> ours;
    std::vector<double> curl;
    std::vector<double> oursCpu;
    std::vector<double> oursTransfer;
    std::vector<double> curlCpu;
    std::vector<double> curlSynced;
    long oursPeakBig = 0;
    int updates = -1;
    for (int round = 0; round < rounds; ++round) {
        const auto o =
            bench::runChild(self, {"--child", bigUrl, certificates->caFile, work}, 0, log);
        if (!o.ok) {
            std::fprintf(stderr, "our download failed: %s\n", readAll(log).constData());
            return 1;
        }
        ours.push_back(o.wallSeconds);
        QDir(work + "/home").removeRecursively();
        oursPeakBig = std::max(oursPeakBig, o.peakKiB);
        const QByteArray childOut = readAll(log);
        const qsizetype at = childOut.indexOf("updates ");
        if (at >= 0)
            updates = std::max(updates, childOut.mid(at + 8).split('\n').first().trimmed().toInt());
        const qsizetype t = childOut.indexOf("transfer ");
        if (t >= 0)
            oursTransfer.push_back(childOut.mid(t + 9).split('\n').first().trimmed().toDouble());

        const QString out = dir.filePath("curl.out");
        const auto c = bench::runChild(
            "curl", {"-sS", "--cacert", certificates->caFile, "-o", out, bigUrl}, 0, log);
        QFile::remove(out);
        if (!c.ok) {
            std::fprintf(stderr, "curl failed: %s\n", readAll(log).constData());
            return 1;
        }
        curl.push_back(c.wallSeconds);

        const auto d = bench::runChild(
            "curl", {"-sS", "--cacert", certificates->caFile, "-o", out, bigUrl}, 0, log);
        const auto sync = bench::runChild("sync", {out}, 0, log);
        QFile::remove(out);
        if (!d.ok || !sync.ok) {
            std::fprintf(stderr, "curl && sync failed: %s\n", readAll(log).constData());
            return 1;
        }
        curlSynced.push_back(d.wallSeconds + sync.wallSeconds);
        std::printf("round %d: ours %.3f s (cpu %.3f s), curl %.3f s (cpu %.3f s), curl && sync "
                    "%.3f s\n",
                    round + 1, o.wallSeconds, o.cpuSeconds, c.wallSeconds, c.cpuSeconds,
                    curlSynced.back());
        oursCpu.push_back(o.cpuSeconds);
        curlCpu.push_back(c.cpuSeconds);
    }
    const auto smallRun =
        bench::runChild(self, {"--child", url("/small.http"), certificates->caFile, work}, 0, log);
    server.terminate();
    server.waitForFinished();

    const double oursMedian = bench::median(ours);
    const double curlMedian = bench::median(curl);
    const double curlSyncedMedian = bench::median(curlSynced);
    std::printf(
        "1 GiB: ours (synced to disk) %.3f s (%.0f MiB/s), curl -o (left in the page cache) "
        "%.3f s (%.0f MiB/s), curl -o F && sync F %.3f s (%.0f MiB/s)\n",
        oursMedian, 1024 / oursMedian, curlMedian, 1024 / curlMedian, curlSyncedMedian,
        1024 / curlSyncedMedian);
    std::printf("peak resident memory: 1 GiB download %ld KiB, 64 MiB download %ld KiB\n",
                oursPeakBig, smallRun.peakKiB);
    // Whole process against whole process: both children start, set up TLS, transfer and exit.
    bench::printRatio("download_throughput_vs_curl", curlMedian / oursMedian,
                      ">= 0.95; whole process vs whole process; ours syncs the file, curl -o does "
                      "not",
                      rounds);
    // The same work on both sides: the file is on disk when the anchor ends too.
    bench::printRatio("download_throughput_vs_curl_and_sync", curlSyncedMedian / oursMedian,
                      ">= 0.95; whole process vs curl -o F && sync F, both durable", rounds);
    // The app downloads inside its long-lived process; the transfer alone is a second figure.
    if (!oursTransfer.empty())
        bench::printRatio("download_transfer_throughput_vs_curl",
                          curlMedian / bench::median(oursTransfer),
                          "report; our transfer in process vs the whole curl process", rounds);
    // CPU time per download is steadier than wall time on a busy machine.
    bench::printRatio("download_cpu_efficiency_vs_curl",
                      bench::median(curlCpu) / bench::median(oursCpu), ">= 0.95", rounds);
    std::printf("ratio download_progress_updates_per_download %d (target <= 101)\n", updates);
    if (smallRun.ok && smallRun.peakKiB > 0)
        bench::printRatio("download_peak_memory_1GiB_vs_64MiB",
                          double(oursPeakBig) / double(smallRun.peakKiB), "<= 1.1 (flat)");
    return 0;
}
