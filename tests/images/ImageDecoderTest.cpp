#include "images/ImageDecoder.h"

#include "images/ImageDecodeError.h"
#include "support/PictureBytes.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace plindo;
using plindo::test::PictureBytes;

namespace {

// A picture stored `stored` in size, left half red and right half blue, encoded as `format`, with
// the EXIF orientation `orientation` for a JPEG.
QByteArray halves(QSize stored, const char* format, quint16 orientation = 1) {
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, stored.width() / 2, stored.height(), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 95));
    return orientation == 1 ? bytes : PictureBytes::withExifOrientation(bytes, orientation);
}

TEST(ImageDecoderTest, decodesToTheSmallestSizeTheCoverRuleFillsWithoutEnlarging) {
    // The cover rule scales the upright picture by the larger of the two axes' ratios; the decode
    // is that size, so it fills the area with no pixel to spare along that axis.
    const struct {
        const char* name;
        QSize stored;
        const char* format;
        quint16 orientation;
        QSize area;
        QSize expected;
    } cases[] = {
        {"wider than the area: its height decides", {800, 600}, "PNG", 1, {200, 100}, {200, 150}},
        {"taller than the area: its width decides", {600, 800}, "PNG", 1, {300, 100}, {300, 400}},
        {"smaller than the area: full size, never enlarged",
         {100, 50},
         "PNG",
         1,
         {400, 400},
         {100, 50}},
        {"a quarter turn counted before the ratios", {600, 400}, "JPEG", 6, {100, 300}, {200, 300}},
        {"the JPEG decoder's reduced scales", {1600, 1200}, "JPEG", 1, {400, 200}, {400, 300}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("picture");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        file.write(halves(c.stored, c.format, c.orientation));
        file.close();

        const Result<QImage> image = ImageDecoder::decodeToCover(path, c.area);
        ASSERT_TRUE(image.ok()) << c.name;
        EXPECT_NEAR(image->width(), c.expected.width(), 1) << c.name;
        EXPECT_NEAR(image->height(), c.expected.height(), 1) << c.name;
        EXPECT_GE(image->width(), std::min(c.area.width(), c.expected.width())) << c.name;
        EXPECT_GE(image->height(), std::min(c.area.height(), c.expected.height())) << c.name;
    }
}

TEST(ImageDecoderTest, aFileThatIsNoPictureIsUnreadableForEitherSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    for (const Result<QImage>& result :
         {ImageDecoder::decode(path, 400), ImageDecoder::decodeToCover(path, {400, 300})}) {
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is(ImageDecodeError::unreadable));
    }
}

} // namespace
