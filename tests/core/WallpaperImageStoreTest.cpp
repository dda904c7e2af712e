/*
 * Exercises WallpaperImageStore, which decodes local image files so that their longer side stays
 * within a requested limit, runs the decodes on a given thread pool and keeps the results in a
 * cache. The fixture writes real pictures into a temporary folder and can stall its pool behind a
 * semaphore, so requests pile up before any decode ends. Completions are recorded with a tag and
 * with whether they ran on the main thread. Tests reach the store through asynchronous `load` with
 * `cachedImage`, and through the static, synchronous `decodeDownsampledImage`, covering shared
 * decodes, cache hits, failures, scaling, orientation, header limits, pixel formats and eviction.
 */
#include "core/WallpaperImageStore.h"

#include "images/ImageDecodeError.h"
#include "support/Await.h"
#include "support/PictureBytes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace plindo;
using plindo::test::PictureBytes;
using plindo::test::waitUntil;

namespace {

// Each test gets its own folder, pool and semaphore; the semaphore starts with no permits, so a
// task that acquires it holds a worker until `release()` is called.
class WallpaperImageStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // EXPECT rather than ASSERT: a failed write is reported, and the decode that follows then
    // fails on its own.
    QString writeImage(const QString& name, const QImage& image, const char* format) {
        EXPECT_TRUE(image.save(path(name), format, 95));
        return path(name);
    }
    QString writeFilled(const QString& name, int w, int h, QColor color = Qt::darkCyan,
                        const char* format = "PNG") {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        return writeImage(name, image, format);
    }
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    // Blocks every thread of `pool` until released, so that requests queue up behind it.
    void block() {
        // With the pool capped at one thread, the gate task takes the only worker, and every later
        // load waits behind it in the order it was started. Call this before the loads it should
        // hold back.
        pool.setMaxThreadCount(1);
        pool.start([this] { gate.acquire(); });
    }
    void release() { gate.release(); }

    QTemporaryDir dir;
    QThreadPool pool;
    QSemaphore gate;
};

// One completion call: `tag` tells which request it answers, `image` is empty when the decode
// failed.
struct Delivery {
    int tag;
    std::optional<QImage> image;
    bool onMainThread;
};

// `out` is captured by reference, so the vector must outlive every delivery; each test keeps it in
// scope until `waitUntil` sees the count it expects.
ImageLoading::Completion recordInto(std::vector<Delivery>& out, int tag) {
    return [&out, tag](std::optional<QImage> image) {
        out.push_back({tag, std::move(image),
                       QThread::currentThread() == QCoreApplication::instance()->thread()});
    };
}

// Both loads are made while the worker is blocked, so the second finds the first decode still
// pending and joins it: one decode, completions in request order, and equal `cacheKey()` values
// showing that both received the same QImage.
TEST_F(WallpaperImageStoreTest, concurrentRequestsForOneSizeShareOneDecodeInOrder) {
    writeFilled("a.png", 800, 600);
    WallpaperImageStore store(&pool);
    std::vector<Delivery> got;
    block();
    store.load(url("a.png"), 1800, recordInto(got, 1));
    store.load(url("a.png"), 1800, recordInto(got, 2));
    // Checked before `release()`: with the only worker blocked, no decode can have ended yet.
    EXPECT_TRUE(got.empty()) << "no completion before the decode ends";
    release();
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));

    EXPECT_EQ(store.decodeCount(), 1);
    EXPECT_EQ(got[0].tag, 1);
    EXPECT_EQ(got[1].tag, 2);
    ASSERT_TRUE(got[0].image && got[1].image);
    EXPECT_EQ(got[0].image->cacheKey(), got[1].image->cacheKey()) << "one image, shared";
    EXPECT_TRUE(got[0].onMainThread && got[1].onMainThread);
}

// A 3000 × 2000 JPEG asked for at 160 and at 1800 is decoded once per size, and each result's
// longer side equals its tag. The plain key (the URL alone) must hold the 1800 result whether that
// decode ends first or last, so both orders are run.
TEST_F(WallpaperImageStoreTest, twoSizesDecodeTwiceAndThePlainKeyKeepsTheWiderWhicheverEndsLast) {
    writeFilled("big.jpg", 3000, 2000, Qt::darkCyan, "JPEG");
    for (const std::vector<int>& order : {std::vector{160, 1800}, std::vector{1800, 160}}) {
        WallpaperImageStore store(&pool);
        std::vector<Delivery> got;
        block(); // one worker: decodes end in request order
        for (int size : order)
            store.load(url("big.jpg"), size, recordInto(got, size));
        release();
        ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
        EXPECT_EQ(store.decodeCount(), 2);
        for (const Delivery& d : got) {
            ASSERT_TRUE(d.image);
            EXPECT_EQ(std::max(d.image->width(), d.image->height()), d.tag);
        }
        const auto plain = store.cachedImage(url("big.jpg"));
        ASSERT_TRUE(plain);
        // 3000 × 2000 with its longer side limited to 1800 gives 1800 × 1200.
        EXPECT_EQ(plain->size(), QSize(1800, 1200)) << "order " << order[0] << "," << order[1];
    }
}

// The first load decodes and fills the cache; the second is answered by the cached entry before
// `load` returns, so the size is checked straight away with no wait and the decode count stays at
// 1.
TEST_F(WallpaperImageStoreTest, aCacheHitIsAnsweredBeforeLoadReturns) {
    writeFilled("a.png", 300, 200);
    WallpaperImageStore store(&pool);
    std::vector<Delivery> got;
    store.load(url("a.png"), 1800, recordInto(got, 1));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    store.load(url("a.png"), 1800, recordInto(got, 2));
    ASSERT_EQ(got.size(), 2u) << "synchronous";
    EXPECT_EQ(store.decodeCount(), 1);
    EXPECT_EQ(got[1].image->cacheKey(), got[0].image->cacheKey());
}

// A failed decode caches nothing, so once the file exists a new load decodes again (count 2) and
// delivers it at its own 40 × 30 size.
TEST_F(WallpaperImageStoreTest, aMissingFileGivesNothingAndIsDecodedAgainNextTime) {
    WallpaperImageStore store(&pool);
    std::vector<Delivery> got;
    store.load(url("later.png"), 1800, recordInto(got, 1));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    EXPECT_FALSE(got[0].image);
    EXPECT_TRUE(got[0].onMainThread);
    EXPECT_FALSE(store.cachedImage(url("later.png")));

    writeFilled("later.png", 40, 30);
    store.load(url("later.png"), 1800, recordInto(got, 2));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(store.decodeCount(), 2);
    ASSERT_TRUE(got[1].image);
    EXPECT_EQ(got[1].image->size(), QSize(40, 30));
}

// The static decode returns a result with `ok()` and `error()`; 600 is under the 1800 limit, so
// the size is kept.
TEST_F(WallpaperImageStoreTest, aSmallImageIsNeverEnlarged) {
    writeFilled("small.jpg", 600, 400, Qt::darkCyan, "JPEG");
    const auto image = WallpaperImageStore::decodeDownsampledImage(path("small.jpg"), 1800);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), QSize(600, 400));
}

TEST_F(WallpaperImageStoreTest, theLongerSideIsLimitedForEitherOrientation) {
    // JPEGs take a scaled decode (1/2, 1/4, 1/8) and a resize for the rest; other formats the
    // general thumbnailer.
    const struct {
        const char* name;
        QSize stored;
        const char* format;
        QSize expected;
    } cases[] = {
        {"wide.png", {2400, 1000}, "PNG", {1200, 500}},
        {"tall.png", {1000, 2400}, "PNG", {500, 1200}},
        {"wide.jpg", {4000, 1000}, "JPEG", {1200, 300}}, // 3/8, then a resize
        {"tall.jpg", {1000, 9600}, "JPEG", {125, 1200}}, // 1/8 exactly
        {"close.jpg", {1300, 700}, "JPEG", {1200, 646}}, // a resize alone
    };
    // Expected sizes follow from scaling the longer side to 1200, e.g. close.jpg: 700 × 1200 /
    // 1300 ≈ 646.2, giving 1200 × 646; tall.jpg: 9600 / 8 = 1200 and 1000 / 8 = 125.
    for (const auto& c : cases) {
        // Left half red, right half blue: a shifted or mirrored result shows at the edges.
        QImage stored(c.stored, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QPainter(&stored).fillRect(0, 0, c.stored.width() / 2, c.stored.height(), Qt::red);
        writeImage(c.name, stored, c.format);
        const auto image = WallpaperImageStore::decodeDownsampledImage(path(c.name), 1200);
        ASSERT_TRUE(image.ok()) << c.name;
        EXPECT_EQ(image->size(), c.expected) << c.name;
        // Pixels two or three columns in from each edge at mid-height must be red on the left and
        // blue on the right.
        const int y = image->height() / 2;
        EXPECT_GT(qRed(image->pixel(2, y)), 200) << c.name;
        EXPECT_GT(qBlue(image->pixel(image->width() - 3, y)), 200) << c.name;
    }
}

TEST_F(WallpaperImageStoreTest, theFilesOrientationIsApplied) {
    // Stored 600 × 400, left half red and right half blue; orientation 6 turns it a quarter
    // clockwise, so it shows 400 × 600 with red on top.
    QImage stored(600, 400, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QPainter(&stored).fillRect(0, 0, 300, 400, Qt::red);
    // The JPEG is encoded in memory so that an orientation value can be added to its bytes before
    // they are written.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(stored.save(&buffer, "JPEG", 95));
    }
    writeBytes("rotated.jpg", PictureBytes::withExifOrientation(jpeg, 6));

    const auto image = WallpaperImageStore::decodeDownsampledImage(path("rotated.jpg"), 1800);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->size(), QSize(400, 600));
    // After the turn, (200, 100) lies in the top half, which is red with little blue, and (200,
    // 500) in the bottom half, which is blue.
    EXPECT_GT(qRed(image->pixel(200, 100)), 200);
    EXPECT_LT(qBlue(image->pixel(200, 100)), 60);
    EXPECT_GT(qBlue(image->pixel(200, 500)), 200);
}

// Each file must fail the static decode as `unreadable`, and through `load` deliver no image and
// leave no cache entry. One store serves all five cases. The truncated case is the first half of a
// valid 640 × 480 JPEG.
TEST_F(WallpaperImageStoreTest, badFilesGiveNothingWithoutCrashing) {
    QByteArray jpeg;
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::green);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
    }
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {"empty.png", {}},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
        {"words.jpg", "this is not an image\n"},
        {"zero.png", PictureBytes::pngClaiming(0, 0)},
        {"headeronly.png", PictureBytes::pngClaiming(64, 64)},
    };
    WallpaperImageStore store(&pool);
    for (const auto& [name, bytes] : cases) {
        writeBytes(name, bytes);
        const auto direct = WallpaperImageStore::decodeDownsampledImage(path(name), 1800);
        ASSERT_FALSE(direct.ok()) << name.toStdString();
        EXPECT_TRUE(direct.error().is(ImageDecodeError::unreadable)) << name.toStdString();

        std::vector<Delivery> got;
        store.load(url(name), 1800, recordInto(got, 0));
        ASSERT_TRUE(waitUntil([&] { return got.size() == 1; })) << name.toStdString();
        EXPECT_FALSE(got[0].image) << name.toStdString();
        EXPECT_FALSE(store.cachedImage(url(name))) << name.toStdString();
    }
}

// The most memory this process has held so far, in MiB.
long peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Interlaced PNG and progressive JPEG cannot be read line by line, so their claimed size is
// refused as `tooLarge`; the plain ones are read line by line and fail as `unreadable` when their
// data ends early.
TEST_F(WallpaperImageStoreTest, whatAHeaderClaimsIsJudgedBeforeAnyPixelIsDecoded) {
    // Files that would cost gigabytes decoded whole: refused from the header when their decode
    // cannot be bounded, read line by line (and found cut short) when it can. Either way the
    // process never holds the pixels they claim.
    const struct {
        const char* name;
        QByteArray bytes;
        ImageDecodeError expected;
    } cases[] = {
        {"bomb.png", PictureBytes::pngClaiming(65535, 65535), ImageDecodeError::tooLarge},
        {"interlaced.png", PictureBytes::pngClaiming(20000, 20000, true),
         ImageDecodeError::tooLarge},
        {"lines.png", PictureBytes::pngClaiming(20000, 20000), ImageDecodeError::unreadable},
        {"bomb.jpg", PictureBytes::jpegClaiming(60000, 60000), ImageDecodeError::tooLarge},
        {"progressive.jpg", PictureBytes::jpegClaiming(12000, 12000, true),
         ImageDecodeError::tooLarge},
        {"lines.jpg", PictureBytes::jpegClaiming(12000, 12000), ImageDecodeError::unreadable},
    };
    // Read before the loop, so all six decodes count against the 200 MiB bound.
    const long before = peakMiB();
    for (const auto& c : cases) {
        writeBytes(c.name, c.bytes);
        const auto result = WallpaperImageStore::decodeDownsampledImage(path(c.name), 1800);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.error().is(c.expected)) << c.name;
    }
    // The smallest of them claims 144 million pixels, 576 MB decoded whole.
    EXPECT_LT(peakMiB() - before, 200);
}

// 16000 × 8000 with the longer side limited to 1800 gives 1800 × 900. Each file is half red (220,
// 30, 30) and half blue; the wait allows 60000 ms because of the size.
TEST_F(WallpaperImageStoreTest, aPanoramaLargerThanAWholeDecodeMayHoldIsShown) {
    // 16000 × 8000 is beyond what may be decoded whole; JPEG and PNG decode it line by line.
    if (QStandardPaths::findExecutable("vips").isEmpty())
        GTEST_SKIP() << "the vips tool is not installed";
    WallpaperImageStore store(&pool);
    for (const char* name : {"panorama.jpg", "panorama.png"}) {
        ASSERT_TRUE(PictureBytes::halves(path(name), {16000, 8000}, "220 30 30", "30 30 220"));
        std::vector<Delivery> got;
        store.load(url(name), 1800, recordInto(got, 0));
        ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }, 60000)) << name;
        ASSERT_TRUE(got[0].image) << name;
        const QImage& image = *got[0].image;
        EXPECT_EQ(image.size(), QSize(1800, 900)) << name;
        EXPECT_GT(qRed(image.pixel(100, 450)), 200) << name;
        EXPECT_GT(qBlue(image.pixel(1700, 450)), 200) << name;
    }
}

// The GIF is cut 20 bytes short. 64 × 48 is under the limit, so the full size is expected.
TEST_F(WallpaperImageStoreTest, aFileTheThumbnailerOpensButCannotShrinkIsLoadedAtFullSize) {
    // libvips reads this GIF's header but gives up on its pixels, which end early; Qt's reader
    // still makes a picture of them.
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    ASSERT_EQ(
        QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", path("whole.gif")}),
        0);
    QFile whole(path("whole.gif"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    writeBytes("short.gif", bytes.left(bytes.size() - 20));

    const auto image = WallpaperImageStore::decodeDownsampledImage(path("short.gif"), 1800);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), QSize(64, 48));
}

// Each depth and band count must come out 8-bit: RGB32 without alpha, ARGB32 with alpha. Channels
// may differ from the source by at most 2 to allow for rounding, e.g. from the 16-bit cases.
TEST_F(WallpaperImageStoreTest, anyDepthAndBandCountBecomesEightBitSrgb) {
    struct Case {
        const char* name;
        QImage::Format format;
        QColor color;
        QImage::Format expected;
    };
    const Case cases[] = {
        {"grey8", QImage::Format_Grayscale8, QColor(128, 128, 128), QImage::Format_RGB32},
        {"grey16", QImage::Format_Grayscale16, QColor(200, 200, 200), QImage::Format_RGB32},
        {"rgb8", QImage::Format_RGB888, QColor(200, 40, 90), QImage::Format_RGB32},
        {"rgb16", QImage::Format_RGBX64, QColor(20, 180, 240), QImage::Format_RGB32},
        {"rgba8", QImage::Format_ARGB32, QColor(200, 40, 90, 128), QImage::Format_ARGB32},
        {"rgba16", QImage::Format_RGBA64, QColor(20, 180, 240, 64), QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        QImage source(50, 40, c.format);
        source.fill(c.color);
        const QString file = writeImage(QString::fromLatin1(c.name) + ".png", source, "PNG");
        const auto image = WallpaperImageStore::decodeDownsampledImage(file, 1800);
        ASSERT_TRUE(image.ok()) << c.name;
        EXPECT_EQ(image->format(), c.expected) << c.name;
        EXPECT_EQ(image->size(), QSize(50, 40)) << c.name;
        const QColor got = image->pixelColor(25, 20);
        EXPECT_NEAR(got.red(), c.color.red(), 2) << c.name;
        EXPECT_NEAR(got.green(), c.color.green(), 2) << c.name;
        EXPECT_NEAR(got.blue(), c.color.blue(), 2) << c.name;
        EXPECT_NEAR(got.alpha(), c.color.alpha(), 2) << c.name;
    }
}

// Were "[shrink=8]" read as an option, 1600 × 800 would be shrunk by 8 to 200 × 100; the full 1600
// × 800 shows the whole name was opened as a file.
TEST_F(WallpaperImageStoreTest, aFileNameEndingInBracketsIsAFileNameNotDecoderOptions) {
    writeFilled("shot.jpg[shrink=8]", 1600, 800, Qt::darkCyan, "JPEG");
    const auto image =
        WallpaperImageStore::decodeDownsampledImage(path("shot.jpg[shrink=8]"), 1800);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), QSize(1600, 800));
}

// Waiting after each load keeps one decode at a time, so the recency order is the file order and
// t0 is the oldest when the last load overflows the limit.
TEST_F(WallpaperImageStoreTest, theCacheHoldsAtMostItsEntryLimit) {
    // Each decode fills two entries (sized and plain key), so 201 files overflow 400 entries.
    WallpaperImageStore store(&pool);
    const int files = WallpaperImageStore::countLimit / 2 + 1;
    int delivered = 0;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("t%1.png").arg(i);
        writeFilled(name, 8, 8);
        store.load(url(name), 16, [&](std::optional<QImage>) { ++delivered; });
        ASSERT_TRUE(waitUntil([&] { return delivered == i + 1; }));
    }
    EXPECT_FALSE(store.cachedImage(url("t0.png"))) << "the least recently used is evicted";
    EXPECT_TRUE(store.cachedImage(url(QStringLiteral("t%1.png").arg(files - 1))));
}

// Each large entry is 2000 × 2000 × 4 = 16,000,000 bytes; 8 pictures (16 entries) come to
// 256,000,000 bytes, about 244 MiB, and 9 to about 275 MiB. A small entry is 8 × 8 × 4 = 256
// bytes. The limit 2048 is above 2000, so large pictures keep their size.
TEST_F(WallpaperImageStoreTest, eachEntryIsChargedItsPixelsAndTheCostLimitEvictsTheOldest) {
    // 150 small pictures (300 entries) and then pictures of 2000 × 2000, 16 MB per entry and two
    // entries each: the small ones cost next to nothing, so 8 large ones (256 MB) fit beside them;
    // the ninth goes past 256 MiB and the least recently used entries make room.
    WallpaperImageStore store(&pool);
    int delivered = 0;
    // Returns whether the delivery arrived in time, so callers can ASSERT on it and stop early.
    const auto loadOne = [&](const QString& name, int size) {
        store.load(url(name), size, [&](std::optional<QImage> image) {
            EXPECT_TRUE(image) << name.toStdString();
            ++delivered;
        });
        const int expected = delivered + 1;
        return waitUntil([&] { return delivered == expected; });
    };
    for (int i = 0; i < 150; ++i) {
        const QString name = QStringLiteral("small%1.png").arg(i);
        writeFilled(name, 8, 8);
        ASSERT_TRUE(loadOne(name, 16));
    }
    const auto cached = [&](const QString& name) { return bool(store.cachedImage(url(name))); };
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("large%1.png").arg(i);
        writeFilled(name, 2000, 2000);
        ASSERT_TRUE(loadOne(name, 2048));
        // After the eighth large picture, everything still fits. This lookup of small0 is also
        // what the later check treats as its most recent use.
        if (i == 7) {
            EXPECT_TRUE(cached("small0.png")) << "256 MiB hold 300 small entries and 16 large";
        }
    }
    // The ninth picture pushes the total past the limit, and the entries of large0, the least
    // recently used, go first.
    EXPECT_FALSE(cached("large0.png")) << "the ninth large picture goes past the cost limit";
    EXPECT_TRUE(cached("small0.png")) << "used more recently than the first large picture";
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE(cached(QStringLiteral("large%1.png").arg(i))) << i;
}

// The store is made, and `load` is called, on two separate threads that have both ended before the
// delivery, yet the completion must still run on the main thread.
TEST_F(WallpaperImageStoreTest, completionsComeOnTheMainThreadWhoeverMadeTheStore) {
    writeFilled("a.png", 64, 64);
    std::unique_ptr<WallpaperImageStore> store;
    std::thread([&] { store = std::make_unique<WallpaperImageStore>(&pool); }).join();
    std::vector<Delivery> got;
    std::thread([&] { store->load(url("a.png"), 1800, recordInto(got, 1)); }).join();
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].onMainThread);
    EXPECT_TRUE(got[0].image);
}

// The store is destroyed while its decode waits behind the gate. After release, `waitForDone` lets
// the decode finish, and the event processing below gives any posted completion every chance to
// run; it must not.
TEST_F(WallpaperImageStoreTest, completionsOfADestroyedStoreAreDropped) {
    writeFilled("a.png", 64, 64);
    bool called = false;
    block();
    {
        WallpaperImageStore store(&pool);
        store.load(url("a.png"), 1800, [&](std::optional<QImage>) { called = true; });
    }
    release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    // `processEvents` does not deliver DeferredDelete events, so they are sent explicitly, then
    // events are processed once more for anything those deletions post.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
