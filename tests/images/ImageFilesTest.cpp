// Telling image files from other files by their contents, including the HEIC pictures macOS ships,
// which only libvips reads here.
#include "images/ImageFiles.h"

#include "support/PictureBytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace plindo;
using plindo::test::PictureBytes;

namespace {

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(ImageFiles, ContentsDecideNotNames) {
    QTemporaryDir dir;
    QImage pixels(30, 10, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    pixels.save(dir.filePath("real.png"));
    pixels.save(dir.filePath("jpeg named.png"), "JPG");
    QFile png(dir.filePath("real.png"));
    png.open(QIODevice::ReadOnly);
    const QByteArray pngBytes = png.readAll();

    struct Case {
        QString path;
        bool image;
    };
    const Case cases[] = {
        {dir.filePath("real.png"), true},
        {dir.filePath("jpeg named.png"), true},
        {write(dir, "text.png", "just some text"), false},
        {write(dir, "empty.jpg", ""), false},
        {write(dir, "truncated.png", pngBytes.left(8)), false},
        {dir.filePath("missing.png"), false},
        {dir.path(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageFiles::isImage(c.path), c.image) << c.path.toStdString();
        const QByteArray converted = ImageFiles::pngData(c.path);
        if (c.image) {
            QImage back;
            ASSERT_TRUE(back.loadFromData(converted, "PNG")) << c.path.toStdString();
            EXPECT_EQ(back.size(), QSize(30, 10));
        } else {
            EXPECT_TRUE(converted.isEmpty()) << c.path.toStdString();
        }
    }
}

TEST(ImageFiles, HeicIsAnImageThroughLibvips) {
    const QString vips = QStandardPaths::findExecutable("vips");
    if (vips.isEmpty())
        GTEST_SKIP() << "the vips tool is not installed";
    QTemporaryDir dir;
    QImage pixels(48, 24, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    pixels.save(dir.filePath("source.png"));
    const QString heic = dir.filePath("Sonoma.heic");
    ASSERT_EQ(QProcess::execute(vips, {"copy", dir.filePath("source.png"), heic}), 0);
    if (QImageReader(heic).canRead())
        GTEST_SKIP() << "Qt reads HEIC here; the libvips path is not exercised";
    EXPECT_TRUE(ImageFiles::isImage(heic));
    QImage back;
    ASSERT_TRUE(back.loadFromData(ImageFiles::pngData(heic), "PNG"));
    EXPECT_EQ(back.size(), QSize(48, 24));
}

TEST(ImageFiles, APictureTooCostlyToDecodeWholeGivesNoLoginCopyAndNoMemoryGoesToIt) {
    // A full-size copy holds every pixel, so the header alone must fit the whole-picture budget;
    // a header that fits but promises pixels the file does not hold fails when they run out.
    // Adoption asks whether the canvas could show it, which a picture that streams can be.
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        bool image;
    } cases[] = {
        {"bomb.png", PictureBytes::pngClaiming(65535, 65535), false},
        {"bomb.jpg", PictureBytes::jpegClaiming(65000, 65000), false},
        {"panorama claim.png", PictureBytes::pngClaiming(20000, 20000), true},
        {"interlaced claim.png", PictureBytes::pngClaiming(20000, 20000, true), false},
        {"lying.jpg", PictureBytes::jpegClaiming(9000, 9000), true},
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    for (const auto& c : cases) {
        const QString path = write(dir, c.name, c.bytes);
        EXPECT_EQ(ImageFiles::isImage(path), c.image) << c.name;
        EXPECT_TRUE(ImageFiles::pngData(path).isEmpty()) << c.name;
    }
    getrusage(RUSAGE_SELF, &usage);
    // The smallest claim is 81 million pixels, 324 MB decoded whole.
    EXPECT_LT((usage.ru_maxrss - before) / 1024, 200);
}
