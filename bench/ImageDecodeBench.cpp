// Downsampled decoding of photo-like pictures (texture and noise): our decode against libvips' own
// thumbnailer (in process with as many threads as ours, the call the vipsthumbnail tool makes, and
// the tool itself as a process), against the floor (the codec's own reduced-scale decode alone:
// libjpeg-turbo's scaled decode for JPEG, the HEVC decode of the tiles for HEIC), against a full
// decode followed by a resize (time and peak memory); the peak memory of a 16000 x 8000 panorama
// shown at 1800 pixels against a full decode; and 32 concurrent loads of one key.
//
// Each measured decode runs in a child process of this program ("--child MODE FILE N"), so that
// peak memory can be read per decode kind from the child's resource usage.
#include "BenchSupport.h"
#include "core/WallpaperImageStore.h"
#include "images/HeifContainer.h"
#include "images/ImageDecoder.h"
#include "images/JpegImageDecoder.h"
#include "media/HevcPicture.h"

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
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <thread>

using plindo::ImageDecoder;
using plindo::WallpaperImageStore;

namespace {

constexpr int maxPixelSize = 1800;

// Our decodes run on one thread each (libjpeg, the HEVC decoder, a resize on the calling thread),
// so the in-process anchor gets one too.
constexpr int decodeThreads = 1;

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The floor for JPEG: libjpeg-turbo's own scaled decode to the scale ours picks, nothing else.
qint64 jpegFloor(const QString& file) {
    std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
    if (!in)
        return 0;
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr i) {
        std::longjmp(reinterpret_cast<JpegFailure*>(i->err)->jump, 1);
    };
    qint64 pixels = 0;
    std::vector<JSAMPLE> row;
    if (setjmp(failure.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, in);
        jpeg_read_header(&info, TRUE);
        info.scale_num = unsigned(plindo::JpegImageDecoder::scaleEighths(
            int(std::max(info.image_width, info.image_height)), maxPixelSize));
        info.scale_denom = 8;
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        row.resize(size_t(info.output_width) * 4);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows, 1);
        pixels = qint64(info.output_width) * info.output_height;
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return pixels;
}

// The floor for HEIC: the HEVC decode of the primary picture's tiles (and its transparency's)
// alone.
qint64 heicFloor(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    auto picture = plindo::HeifContainer::primaryPicture(f.readAll());
    if (!picture)
        return 0;
    QList<plindo::HevcTile> tiles = picture->tiles;
    if (picture->alpha)
        tiles += picture->alpha->tiles;
    for (const plindo::HevcTile& tile : tiles) {
        if (!plindo::HevcPicture::decodes(tile))
            return 0;
    }
    return tiles.size();
}

// One decode of `file` by `mode`; returns the pixel count it produced (0 on failure).
qint64 decodeOnce(const QString& mode, const QString& file) {
    if (mode == "ours") {
        const auto image = ImageDecoder::decode(file, maxPixelSize);
        return image.ok() ? qint64(image->width()) * image->height() : 0;
    }
    if (mode == "floor")
        return file.endsWith(".heic") ? heicFloor(file) : jpegFloor(file);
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
    if (mode == "vips")
        vips_concurrency_set(decodeThreads);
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

// A photo-like picture: broad shapes in each colour, fine texture and sensor-like noise, so that
// the coded data is as dense as a real photo's (smooth gradients code to almost nothing).
VipsImage* photo(int width, int height) {
    VipsImage* bands[3] = {};
    for (int band = 0; band < 3; ++band) {
        if (vips_perlin(&bands[band], width, height, "cell_size", 64 + 40 * band, "uchar", TRUE,
                        "seed", band + 1, nullptr) != 0)
            return nullptr;
    }
    VipsImage *shapes = nullptr, *texture = nullptr, *noise = nullptr;
    const bool made =
        vips_bandjoin(bands, &shapes, 3, nullptr) == 0 &&
        vips_perlin(&texture, width, height, "cell_size", 6, "uchar", TRUE, "seed", 7, nullptr) ==
            0 &&
        vips_gaussnoise(&noise, width, height, "sigma", 14.0, "mean", 0.0, nullptr) == 0;
    for (VipsImage* b : bands)
        g_object_unref(b);
    VipsImage* result = nullptr;
    if (made) {
        VipsImage *a = nullptr, *t = nullptr, *sum = nullptr, *noisy = nullptr;
        if (vips_linear1(shapes, &a, 0.75, 0.0, nullptr) == 0 &&
            vips_linear1(texture, &t, 0.25, 0.0, nullptr) == 0 &&
            vips_add(a, t, &sum, nullptr) == 0 && vips_add(sum, noise, &noisy, nullptr) == 0 &&
            vips_cast_uchar(noisy, &result, nullptr) == 0)
            vips_image_set_int(result, "interpretation", VIPS_INTERPRETATION_sRGB);
        for (VipsImage* i : {a, t, sum, noisy})
            if (i)
                g_object_unref(i);
    }
    for (VipsImage* i : {shapes, texture, noise})
        if (i)
            g_object_unref(i);
    return result;
}

bool save(VipsImage* image, const QString& file) {
    if (!image)
        return false;
    const bool ok =
        vips_image_write_to_file(image, QFile::encodeName(file).constData(), nullptr) == 0;
    if (!ok)
        std::fprintf(stderr, "%s\n", vips_error_buffer());
    return ok;
}

bool generate(const QDir& dir) {
    // A 6000 × 4000 (24 MP) photo, a 12 MP HEIC of the same kind, the same with transparency in
    // broad shapes, and a 16000 × 8000 panorama.
    VipsImage* big = photo(6000, 4000);
    VipsImage* mid = photo(4243, 2828);
    VipsImage* panorama = photo(16000, 8000);
    VipsImage *opacity = nullptr, *translucent = nullptr;
    if (mid &&
        vips_perlin(&opacity, 4243, 2828, "cell_size", 256, "uchar", TRUE, "seed", 9, nullptr) == 0)
        vips_bandjoin2(mid, opacity, &translucent, nullptr);
    const bool ok = save(big, dir.filePath("photo24.jpg") + "[Q=90]") &&
                    save(mid, dir.filePath("photo12.heic") + "[Q=60]") &&
                    save(translucent, dir.filePath("photo12alpha.heic") + "[Q=60]") &&
                    save(panorama, dir.filePath("panorama.jpg") + "[Q=90]") &&
                    save(panorama, dir.filePath("panorama.png") + "[compression=1]");
    for (VipsImage* i : {big, mid, panorama, opacity, translucent})
        if (i)
            g_object_unref(i);
    return ok;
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
    if (argc == 3 && QByteArray(argv[1]) == "--generate") {
        // In a process of its own: a child's peak memory starts from its parent's, which must
        // stay small.
        QCoreApplication app(argc, argv);
        return VIPS_INIT("bench") == 0 && generate(QDir(QString::fromLocal8Bit(argv[2]))) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    if (!bench::runChild(self, {"--generate", dir.path()}).ok) {
        std::fprintf(stderr, "could not generate the test images with libvips\n");
        return 1;
    }
    const QString log = dir.filePath("child.log");
    const long baseline = childPeakKiB(self, "baseline", {});

    const struct {
        const char* name;
        QString file;
    } inputs[] = {{"jpeg24mp", dir.filePath("photo24.jpg")},
                  {"heic12mp", dir.filePath("photo12.heic")},
                  {"heic12mp_alpha", dir.filePath("photo12alpha.heic")}};
    for (const auto& in : inputs) {
        const double ours = childMs(self, "ours", in.file, log);
        const double vips = childMs(self, "vips", in.file, log);
        const double full = childMs(self, "full", in.file, log);
        const double floor = childMs(self, "floor", in.file, log);
        std::printf("%s decode to %d px: ours %.1f ms, vips_thumbnail %.1f ms (%d thread), "
                    "floor %.1f ms, full+resize %.1f ms\n",
                    in.name, maxPixelSize, ours, vips, decodeThreads, floor, full);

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
        bench::printRatio(("image_decode_vs_floor_" + n).constData(), ours / floor, "< 1.5");
        bench::printRatio(("image_full_decode_time_vs_ours_" + n).constData(), full / ours,
                          "report");
        bench::printRatio(("image_full_decode_memory_vs_ours_" + n).constData(),
                          double(fullPeak) / std::max(1L, oursPeak), ">= 4");
    }

    // A panorama beyond what may be decoded whole, shown at 1800 pixels.
    for (const char* name : {"panorama.jpg", "panorama.png"}) {
        const QString file = dir.filePath(name);
        const long oursPeak = childPeakKiB(self, "ours", file) - baseline;
        const long fullPeak = childPeakKiB(self, "full", file) - baseline;
        std::printf("%s 16000x8000 at %d px, peak memory above baseline: ours %ld KiB, "
                    "full+resize %ld KiB\n",
                    name, maxPixelSize, oursPeak, fullPeak);
        bench::printRatio(
            ("image_full_decode_memory_vs_ours_16000x8000_" + QByteArray(name).replace('.', '_'))
                .constData(),
            double(fullPeak) / std::max(1L, oursPeak), ">= 10");
    }
    concurrentLoads(dir.filePath("photo24.jpg"));
    return 0;
}
