// Downsampled decoding: our decode against libvips' own thumbnailer (in process, the call the
// vipsthumbnail tool makes, and the tool itself as a process), against a full decode followed by a
// resize (time and peak memory), and 32 concurrent loads of one key.
//
// Each measured decode runs in a child process of this program ("--child MODE FILE N"), so that
// peak memory can be read per decode kind from the child's resource usage.
#include "BenchSupport.h"
#include "core/WallpaperImageStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThreadPool>

#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

#include <atomic>
#include <barrier>
#include <cstdio>
#include <thread>

using plindo::WallpaperImageStore;

namespace {

constexpr int maxPixelSize = 1800;

// One decode of `file` by `mode`; returns the pixel count it produced (0 on failure).
qint64 decodeOnce(const QString& mode, const QString& file) {
    if (mode == "ours") {
        const auto image = WallpaperImageStore::decodeDownsampledImage(file, maxPixelSize);
        return image.ok() ? qint64(image->width()) * image->height() : 0;
    }
    if (mode == "vips") {
        VipsImage* thumb = nullptr;
        if (vips_thumbnail(QFile::encodeName(file).constData(), &thumb, maxPixelSize, "height",
                           maxPixelSize, "size", VIPS_SIZE_DOWN, nullptr) != 0)
            return 0;
        size_t length = 0;
        void* pixels = vips_image_write_to_memory(thumb, &length);
        const qint64 n = qint64(vips_image_get_width(thumb)) * vips_image_get_height(thumb);
        g_free(pixels);
        g_object_unref(thumb);
        return n;
    }
    if (mode == "full") {
        // The straightforward way: the whole file into memory, then a good-quality resize.
        QImageReader reader(file);
        reader.setAutoTransform(true);
        QImageReader::setAllocationLimit(0);
        QImage full = reader.read();
        if (full.isNull()) {
            // Qt has no HEIF reader here: decode at full size with libvips instead.
            VipsImage* image = vips_image_new_from_file(QFile::encodeName(file).constData(),
                                                        "access", VIPS_ACCESS_RANDOM, nullptr);
            if (!image)
                return 0;
            size_t length = 0;
            void* pixels = vips_image_write_to_memory(image, &length);
            const QImage view(static_cast<uchar*>(pixels), vips_image_get_width(image),
                              vips_image_get_height(image), vips_image_get_width(image) * 3,
                              QImage::Format_RGB888);
            full = view.convertToFormat(QImage::Format_RGB32);
            g_free(pixels);
            g_object_unref(image);
        }
        const QImage scaled =
            full.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return qint64(scaled.width()) * scaled.height();
    }
    return 1; // "baseline": libraries loaded and initialised, nothing decoded
}

int child(const QString& mode, const QString& file, int runs) {
    if (VIPS_INIT("bench") != 0)
        return 1;
    if (mode != "baseline" && runs > 1)
        decodeOnce(mode, file); // warm the file cache and the libraries
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (decodeOnce(mode, file) <= 0)
            return 1;
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("ms %.3f\n", bench::median(ms));
    return 0;
}

// The median of single decodes, each in a fresh process: repeated decodes in one process would
// be answered by libvips' operation cache and measure nothing.
double childMs(const QString& self, const QString& mode, const QString& file, const QString& log) {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        if (!bench::runChild(self, {"--child", mode, file, "1"}, 0, log).ok)
            return -1;
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> words = f.readAll().trimmed().split(' ');
        if (words.size() != 2)
            return -1;
        ms.push_back(words[1].toDouble());
    }
    return bench::median(ms);
}

long childPeakKiB(const QString& self, const QString& mode, const QString& file) {
    const auto usage = bench::runChild(self, {"--child", mode, file, "1"});
    return usage.ok ? usage.peakKiB : -1;
}

bool generate(const QDir& dir) {
    // A smooth, photo-like 6000 × 4000 (24 MP) picture and a 12 MP HEIC of the same scene.
    for (int band = 0; band < 3; ++band) {
        if (!bench::runTool("vips", {"perlin", dir.filePath(QString("b%1.v").arg(band)), "6000",
                                     "4000", "--cell-size", QString::number(64 + 40 * band),
                                     "--uchar", "--seed", QString::number(band + 1)}))
            return false;
    }
    const QString rgb = dir.filePath("rgb.v");
    return bench::runTool("vips", {"bandjoin",
                                   dir.filePath("b0.v") + " " + dir.filePath("b1.v") + " " +
                                       dir.filePath("b2.v"),
                                   rgb}) &&
           bench::runTool("vips", {"copy", rgb, dir.filePath("photo24.jpg") + "[Q=90]"}) &&
           bench::runTool("vips", {"resize", rgb, dir.filePath("rgb12.v"), "0.7071"}) &&
           bench::runTool(
               "vips", {"copy", dir.filePath("rgb12.v"), dir.filePath("photo12.heic") + "[Q=60]"});
}

void concurrentLoads(const QString& file) {
    QThreadPool pool;
    WallpaperImageStore store(&pool);
    constexpr int callers = 32;
    std::atomic<int> delivered{0};
    std::barrier start(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            store.load(QUrl::fromLocalFile(file), maxPixelSize,
                       [&](std::optional<QImage>) { ++delivered; });
        });
    }
    for (auto& t : threads)
        t.join();
    QElapsedTimer t;
    t.start();
    while (delivered < callers && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("concurrent_loads callers %d delivered %d decodes %d\n", callers, int(delivered),
                store.decodeCount());
    bench::printRatio("concurrent_loads_decodes_per_key", store.decodeCount(), "== 1");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(argv[2], argv[3], QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    if (!generate(QDir(dir.path()))) {
        std::fprintf(stderr, "could not generate the test images with the vips tool\n");
        return 1;
    }
    const QString log = dir.filePath("child.log");
    const long baseline = childPeakKiB(self, "baseline", {});

    const struct {
        const char* name;
        QString file;
    } inputs[] = {{"jpeg24mp", dir.filePath("photo24.jpg")},
                  {"heic12mp", dir.filePath("photo12.heic")}};
    for (const auto& in : inputs) {
        const double ours = childMs(self, "ours", in.file, log);
        const double vips = childMs(self, "vips", in.file, log);
        const double full = childMs(self, "full", in.file, log);
        std::printf(
            "%s decode to %d px: ours %.1f ms, vips_thumbnail %.1f ms, full+resize %.1f ms\n",
            in.name, maxPixelSize, ours, vips, full);

        // Whole processes: a child that decodes once against the vipsthumbnail tool.
        std::vector<double> oursWall, cliWall;
        for (int i = 0; i < 5; ++i) {
            oursWall.push_back(
                bench::runChild(self, {"--child", "ours", in.file, "1"}).wallSeconds);
            cliWall.push_back(
                bench::runChild("vipsthumbnail", {in.file, "-s", QString::number(maxPixelSize),
                                                  "-o", dir.filePath("cli_%s.v")})
                    .wallSeconds);
        }
        std::printf("%s process wall: ours %.1f ms, vipsthumbnail %.1f ms\n", in.name,
                    bench::median(oursWall) * 1000, bench::median(cliWall) * 1000);

        const long oursPeak = childPeakKiB(self, "ours", in.file) - baseline;
        const long fullPeak = childPeakKiB(self, "full", in.file) - baseline;
        std::printf("%s peak memory above baseline: ours %ld KiB, full+resize %ld KiB\n", in.name,
                    oursPeak, fullPeak);

        const QByteArray n(in.name);
        bench::printRatio(("image_decode_vs_vips_thumbnail_" + n).constData(), ours / vips,
                          "<= 1.1");
        bench::printRatio(("image_process_vs_vipsthumbnail_cli_" + n).constData(),
                          bench::median(oursWall) / bench::median(cliWall), "<= 1.1");
        bench::printRatio(("image_full_decode_time_vs_ours_" + n).constData(), full / ours,
                          "report");
        bench::printRatio(("image_full_decode_memory_vs_ours_" + n).constData(),
                          double(fullPeak) / std::max(1L, oursPeak), ">= 4");
    }
    concurrentLoads(dir.filePath("photo24.jpg"));
    return 0;
}
