#include "media/CoverFrameScaler.h"
#include "support/FFmpegPictures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace plindo;

namespace {

// A 4:2:0 picture with smooth gradients and soft waves on every plane (so that a difference in
// the filters' footprints stays small while a crop, a swapped plane or a wrong matrix does not),
// in the given colours.
FrameHandle wavyPicture(QSize size, AVColorSpace colorspace, AVColorRange range,
                        AVPixelFormat format = AV_PIX_FMT_YUV420P) {
    FrameHandle frame = test::blankPicture(size, format, colorspace, range);
    if (!frame)
        return {};
    test::fillPlanes(frame.get(), [](int plane, int x, int y, int w, int h) {
        const double u = double(x) / w, v = double(y) / h;
        const double value = plane == 0   ? 40 + 150 * u + 30 * std::sin(v * 12 + u * 5)
                             : plane == 1 ? 128 + 70 * (v - 0.5) + 20 * std::sin(u * 9)
                                          : 128 + 70 * (u - 0.5) + 20 * std::cos(v * 7);
        return std::lround(value);
    });
    return frame;
}

struct Difference {
    double mean = 0; // over every channel of every pixel
    int largest = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    long long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int channel : {qRed(p[x]) - qRed(q[x]), qGreen(p[x]) - qGreen(q[x]),
                                qBlue(p[x]) - qBlue(q[x])}) {
                total += std::abs(channel);
                d.largest = std::max(d.largest, std::abs(channel));
            }
        }
    }
    d.mean = double(total) / (3.0 * a.width() * a.height());
    return d;
}

TEST(CoverFrameScalerRoutesTest, libyuvGivesTheSamePictureAsSwscale) {
    const struct {
        const char* name;
        QSize picture;
        QSize size;
        AVColorSpace colorspace;
        AVColorRange range;
        AVPixelFormat format;
    } cases[] = {
        {"1080p on 720p, two thirds",
         {1920, 1080},
         {1280, 720},
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         AV_PIX_FMT_YUV420P},
        {"1080p on 1080p, converted only",
         {1920, 1080},
         {1920, 1080},
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         AV_PIX_FMT_YUV420P},
        {"BT.601 and a cropped wide picture",
         {1000, 500},
         {480, 480},
         AVCOL_SPC_SMPTE170M,
         AVCOL_RANGE_MPEG,
         AV_PIX_FMT_YUV420P},
        {"odd sizes, tall picture cropped",
         {601, 899},
         {333, 211},
         AVCOL_SPC_BT470BG,
         AVCOL_RANGE_MPEG,
         AV_PIX_FMT_YUV420P},
        {"enlarged, full range",
         {320, 180},
         {1360, 765},
         AVCOL_SPC_BT709,
         AVCOL_RANGE_JPEG,
         AV_PIX_FMT_YUV420P},
        {"JPEG format saying nothing: full range",
         {1280, 720},
         {848, 477},
         AVCOL_SPC_UNSPECIFIED,
         AVCOL_RANGE_UNSPECIFIED,
         AV_PIX_FMT_YUVJ420P},
        {"unspecified HD: BT.709",
         {1920, 1080},
         {1279, 719},
         AVCOL_SPC_UNSPECIFIED,
         AVCOL_RANGE_UNSPECIFIED,
         AV_PIX_FMT_YUV420P},
        {"BT.2020",
         {1920, 1080},
         {1280, 720},
         AVCOL_SPC_BT2020_NCL,
         AVCOL_RANGE_MPEG,
         AV_PIX_FMT_YUV420P},
    };
    // Target widths are whole multiples of eight or small: swscale's vectorised conversion leaves
    // the last few columns of other wide rows unfinished (see the test below), which this route
    // does not, so there it is no reference.
    for (const auto& c : cases) {
        const FrameHandle frame = wavyPicture(c.picture, c.colorspace, c.range, c.format);
        ASSERT_TRUE(frame) << c.name;
        CoverFrameScaler fast(CoverFrameScaler::Route::fastest);
        CoverFrameScaler reference(CoverFrameScaler::Route::swscaleOnly);
        const QImage expected = reference.scale(frame.get(), c.size);
        const QImage image = fast.scale(frame.get(), c.size);
        ASSERT_EQ(expected.size(), c.size) << c.name;
        ASSERT_EQ(image.size(), c.size) << c.name;
        const Difference scaled = compare(image, expected);
        EXPECT_LE(scaled.mean, 2.0) << c.name;
        EXPECT_LE(scaled.largest, 12) << c.name;

        // A window's own buffer, whose rows are longer than the picture: written row by row at
        // its stride, the same picture, the padding left alone.
        const int stride = c.size.width() * 4 + 64;
        std::vector<uchar> memory(size_t(stride) * c.size.height(), 0xab);
        QImage buffer(memory.data(), c.size.width(), c.size.height(), stride,
                      QImage::Format_ARGB32_Premultiplied);
        ASSERT_TRUE(fast.scaleInto(frame.get(), buffer)) << c.name;
        const Difference written = compare(buffer, expected);
        EXPECT_LE(written.mean, 2.0) << c.name;
        EXPECT_LE(written.largest, 12) << c.name;
        EXPECT_EQ(qAlpha(buffer.pixel(c.size.width() - 1, c.size.height() - 1)), 255) << c.name;
        for (int y = 0; y < c.size.height(); ++y) {
            const uchar* padding = memory.data() + ptrdiff_t(y) * stride + c.size.width() * 4;
            ASSERT_TRUE(std::all_of(padding, padding + 64, [](uchar b) { return b == 0xab; }))
                << c.name << " row " << y;
        }
    }
}

TEST(CoverFrameScalerRoutesTest, everyColumnIsWrittenAtAnyWidth) {
    // 1366 wide (many laptop screens) ends with six columns past the last multiple of eight; they
    // are the picture's, continuing the gradient, never left unwritten.
    const FrameHandle frame = wavyPicture({1920, 1080}, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    for (QSize size : {QSize(1366, 768), QSize(853, 480), QSize(1365, 767)}) {
        CoverFrameScaler fast;
        const QImage image = fast.scale(frame.get(), size);
        ASSERT_EQ(image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const int w = size.width();
            ASSERT_EQ(qAlpha(row[w - 1]), 255) << size.width() << " row " << y;
            for (int x = w - 8; x < w; ++x) {
                ASSERT_LE(std::abs(qGray(row[x]) - qGray(row[x - 1])), 6)
                    << size.width() << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
