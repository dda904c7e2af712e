/*
 * Tests the project's HEIC decoder against pictures that libheif encodes at run time, and compares
 * its output with what libheif and libvips make of the same files. writeHeic produces a file in a
 * chosen chroma layout and orientation. gridFile hand-assembles a container whose primary item is
 * a grid of tiles, using coded tiles taken from single-tile files through
 * HeifContainer::primaryPicture. Every file a test writes goes into the fixture's temporary
 * directory. Colour checks use tolerances because lossy coding and resampling shift pixel values.
 */
#include "images/HeifImageDecoder.h"

#include "images/HeifContainer.h"
#include "images/ImageDecodeError.h"
#include "images/ImageDecoder.h"
#include "images/Vips.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>

using namespace plindo;

// The fixtures are encoded with libheif's x265 encoder, which leaks a little per encoder.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    // LeakSanitizer treats each line of this string as one suppression; a library pattern covers
    // any leak traced into that library.
    return "leak:libx265.so\n";
}

namespace {

// Writes `image` as a HEIC with libheif's HEVC encoder, in the given chroma layout and with the
// given orientation stored as irot/imir boxes.
bool writeHeic(const QString& file, const QImage& image, const char* chroma,
               heif_orientation orientation = heif_orientation_normal) {
    const bool alpha = image.hasAlphaChannel();
    // The 8-bit interleaved RGB or RGBA layout matches the heif chroma chosen below, so rows can
    // be copied byte for byte.
    const QImage rgb =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* pixels = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The && chain stops at the first failing call, which can leave encoder or pixels null; the
    // cleanup below checks both for that reason.
    bool ok =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
            heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 95).code == heif_error_Ok &&
        heif_encoder_set_parameter_string(encoder, "chroma", chroma).code == heif_error_Ok &&
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &pixels)
                .code == heif_error_Ok &&
        heif_image_add_plane(pixels, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
            heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* target = heif_image_get_plane(pixels, heif_channel_interleaved, &stride);
        // libheif's stride can differ from Qt's row length, so each row is copied on its own to
        // target + y × stride.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(target + y * stride, rgb.constScanLine(y), size_t(rgb.bytesPerLine()));
        // The orientation is stored as transform boxes, and the pixels stay as drawn.
        options->image_orientation = orientation;
        ok = heif_context_encode_image(context, pixels, encoder, options, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, QFile::encodeName(file).constData()).code ==
                 heif_error_Ok;
    }
    // Options and context always exist; encoder and pixels are released only if the step that
    // created them ran.
    heif_encoding_options_free(options);
    if (pixels)
        heif_image_release(pixels);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// 800 × 400: the left half red, the right half blue, with a green bar along the top.
QImage scene(QImage::Format format = QImage::Format_RGB32, int alpha = 255) {
    QImage image(800, 400, format);
    image.fill(QColor(0, 0, 255, alpha));
    QPainter painter(&image);
    // Source mode replaces pixels instead of blending them, so with alpha 128 the red and green
    // keep alpha 128 and do not mix with the blue beneath.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 400, 400, QColor(255, 0, 0, alpha));
    painter.fillRect(0, 0, 800, 80, QColor(0, 255, 0, alpha));
    return image;
}

// Writes the low `bytes` bytes of value, most significant first: be(0x4400, 2) gives 0x44 then
// 0x00.
QByteArray be(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(value >> (8 * i) & 0xff);
    return out;
}
QByteArray box(const char* type, const QByteArray& body) {
    // The size counts the 8-byte header of size and type, so an empty body gives a box of size 8.
    return be(quint32(body.size() + 8), 4) + QByteArray(type, 4) + body;
}
QByteArray fullBox(const char* type, int version, quint32 flags, const QByteArray& body) {
    // Version in the top byte, then 24 bits of flags, ahead of the body.
    return box(type, be(quint32(version) << 24 | flags, 4) + body);
}

// A HEIF file whose primary picture is a `rows` × `columns` grid of the coded tiles, cut to
// `width` × `height`: the layout cameras write, which libheif here cannot write itself.
QByteArray gridFile(const QList<HeifContainer::Tile>& tiles, QSize tileSize, int rows, int columns,
                    int width, int height) {
    // Item 1 is the grid, and the tiles are items 2 to n+1.
    const int n = int(tiles.size());
    // A lambda, because iloc needs absolute tile offsets, which depend on meta's own size; every
    // field has a fixed width, so calling it with 0 measures the real size.
    const auto meta = [&](quint32 mdatStart) {
        // The 16-bit entry count is n+1; each version-2 infe holds the item id, protection index
        // 0, the item type and an empty name ended by a zero byte.
        QByteArray iinf = be(quint32(n + 1), 2) +
                          fullBox("infe", 2, 0, be(1, 2) + be(0, 2) + "grid" + QByteArray(1, 0));
        // A reference from item 1, with a 16-bit count of n; the loop appends the tile ids in grid
        // order.
        QByteArray dimg = be(1, 2) + be(quint32(n), 2);
        // Property 1 is the grid's output extent and property 2 the shared tile extent; tile i's
        // hvcC becomes property i+3.
        QByteArray ipco = box("ispe", be(0, 4) + be(quint32(width), 4) + be(quint32(height), 4)) +
                          box("ispe", be(0, 4) + be(quint32(tileSize.width()), 4) +
                                          be(quint32(tileSize.height()), 4));
        // Item 1 gets one association, property 1; each tile gets property 2 plus its hvcC, and
        // the 0x80 bit marks that hvcC as essential.
        QByteArray ipma = be(quint32(n + 1), 4) + be(1, 2) + QByteArray(1, 1) + QByteArray(1, 1);
        // 0x4400 packs offset and length sizes of 4 bytes, with no base offset or index. Item 1
        // uses construction method 1 (idat) and one extent at offset 0 of length 8, the size of
        // the grid descriptor.
        QByteArray iloc = be(0x4400, 2) + be(quint32(n + 1), 2) + be(1, 2) + be(1, 2) + be(0, 2) +
                          be(1, 2) + be(0, 4) + be(8, 4);
        quint32 offset = mdatStart;
        for (int i = 0; i < n; ++i) {
            const quint32 id = quint32(i + 2);
            iinf += fullBox("infe", 2, 0, be(id, 2) + be(0, 2) + "hvc1" + QByteArray(1, 0));
            dimg += be(id, 2);
            ipco += box("hvcC", tiles[i].configuration);
            ipma += be(id, 2) + QByteArray(1, 2) + QByteArray(1, 2) +
                    QByteArray(1, char(0x80 | (i + 3)));
            // Tiles use construction method 0, so the offset is absolute in the file, with one
            // extent per tile.
            iloc += be(id, 2) + be(0, 2) + be(0, 2) + be(1, 2) + be(offset, 4) +
                    be(quint32(tiles[i].data.size()), 4);
            // Tiles lie end to end in mdat, in the order they are listed.
            offset += quint32(tiles[i].data.size());
        }
        // Version and flags are both 0, and flags 0 selects 16-bit dimensions: a 2 × 2 grid cut to
        // 500 × 400 stores 1, 1, 500, 400.
        const QByteArray grid = QByteArray(2, 0) + char(rows - 1) + char(columns - 1) +
                                be(quint32(width), 2) + be(quint32(height), 2);
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, be(0, 4) + "pict" + QByteArray(13, 0)) +
                           fullBox("pitm", 0, 0, be(1, 2)) + fullBox("iinf", 0, 0, iinf) +
                           fullBox("iref", 0, 0, box("dimg", dimg)) +
                           box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 0, ipma)) +
                           box("idat", grid) + fullBox("iloc", 1, 0, iloc));
    };
    // Major brand heic, minor version 0, compatible brands mif1 and heic.
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + be(0, 4) + "mif1heic");
    // The first tile byte follows ftyp, meta and the 8-byte mdat header.
    const quint32 mdatStart = quint32(ftyp.size() + meta(0).size() + 8);
    QByteArray mdat;
    for (const HeifContainer::Tile& tile : tiles)
        mdat += tile.data;
    return ftyp + meta(mdatStart) + box("mdat", mdat);
}

// Each test gets a fresh directory, removed when the fixture is destroyed.
class HeifImageDecoderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(HeifImageDecoderTest, everyChromaLayoutDecodesDownsampledWithItsColours) {
    for (const char* chroma : {"420", "422", "444"}) {
        const QString file = path(QString("scene%1.heic").arg(chroma));
        ASSERT_TRUE(writeHeic(file, scene(), chroma)) << chroma;
        ASSERT_TRUE(HeifImageDecoder::decode(file, 400)) << chroma; // not left to the general path
        const auto image = ImageDecoder::decode(file, 400);
        ASSERT_TRUE(image.ok()) << chroma;
        // The 800 × 400 scene capped at 400 halves on both axes; the green bar, 80 rows high,
        // becomes 40, so row 15 lies inside it, and rows 150 lie below it in the red and blue
        // halves.
        ASSERT_EQ(image->size(), QSize(400, 200)) << chroma;
        EXPECT_EQ(image->format(), QImage::Format_RGB32) << chroma;
        const QColor red = image->pixelColor(100, 150), blue = image->pixelColor(300, 150),
                     green = image->pixelColor(200, 15);
        EXPECT_GT(red.red(), 230) << chroma;
        EXPECT_LT(red.blue(), 30) << chroma;
        EXPECT_GT(blue.blue(), 230) << chroma;
        EXPECT_LT(blue.red(), 30) << chroma;
        EXPECT_GT(green.green(), 230) << chroma;
        EXPECT_LT(green.red(), 30) << chroma;
        // RGB32 needs its unused byte set, or painting it blends.
        EXPECT_EQ(reinterpret_cast<const QRgb*>(image->constScanLine(150))[100] >> 24, 0xffu)
            << chroma;
    }
}

// libvips' thumbnail of `file` (through libheif), as the general image path makes it.
QImage libvipsReference(const QString& file, int maxPixelSize) {
    VipsImage* thumbnail = nullptr;
    // Width and height are both maxPixelSize and the size is VIPS_SIZE_DOWN, so the result fits a
    // square box and is never enlarged.
    if (!Vips::ready() ||
        vips_thumbnail(Vips::fileName(file).constData(), &thumbnail, maxPixelSize, "height",
                       maxPixelSize, "size", VIPS_SIZE_DOWN, nullptr) != 0)
        return {};
    VipsRef owned(thumbnail);
    // The bytes are wrapped as RGBA8888 below, so only four 8-bit bands are accepted; anything
    // else gives a null image, which then fails the size comparison.
    if (vips_image_get_bands(thumbnail) != 4 ||
        vips_image_get_format(thumbnail) != VIPS_FORMAT_UCHAR)
        return {};
    size_t length = 0;
    void* pixels = vips_image_write_to_memory(thumbnail, &length);
    const int width = vips_image_get_width(thumbnail), height = vips_image_get_height(thumbnail);
    // g_free frees the buffer once the wrapping image is gone; the conversion makes an independent
    // copy in the format our decoder returns.
    return QImage(static_cast<uchar*>(pixels), width, height, qsizetype(width) * 4,
                  QImage::Format_RGBA8888, g_free, pixels)
        .convertToFormat(QImage::Format_ARGB32);
}

// The scene with its transparency rising from left to right, from 0 to 255.
QImage fadingScene() {
    QImage image = scene(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] & 0xffffff) | QRgb(x * 255 / (image.width() - 1)) << 24;
    }
    return image;
}

TEST_F(HeifImageDecoderTest, transparencyIsDecodedOnOurPathAsLibvipsDecodesIt) {
    const QString glass = path("glass.heic");
    ASSERT_TRUE(writeHeic(glass, scene(QImage::Format_ARGB32, 128), "420"));
    EXPECT_TRUE(HeifImageDecoder::decode(glass, 1800)); // not left to libheif
    const auto image = ImageDecoder::decode(glass, 1800);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), QSize(800, 400)); // never enlarged
    EXPECT_EQ(image->format(), QImage::Format_ARGB32);
    // A point in the red half, below the green bar; the alpha tolerance of 4 allows for lossy
    // coding.
    const QColor red = image->pixelColor(200, 300);
    EXPECT_NEAR(red.alpha(), 128, 4);
    EXPECT_GT(red.red(), 230);

    const struct {
        const char* name;
        QImage picture;
        int maxPixelSize;
    } cases[] = {{"half", scene(QImage::Format_ARGB32, 128), 1800},
                 {"fading", fadingScene(), 1800},
                 {"fadingHalved", fadingScene(), 400}};
    for (const auto& c : cases) {
        const QString file = path(QString("%1.heic").arg(c.name));
        ASSERT_TRUE(writeHeic(file, c.picture, "420")) << c.name;
        const auto ours = HeifImageDecoder::decode(file, c.maxPixelSize);
        ASSERT_TRUE(ours && ours->ok()) << c.name;
        const QImage reference = libvipsReference(file, c.maxPixelSize);
        ASSERT_EQ((*ours)->size(), reference.size()) << c.name;
        ASSERT_EQ((*ours)->format(), QImage::Format_ARGB32) << c.name;
        // Premultiplied, so that the colour of what is nearly transparent counts as little as it
        // shows; the edges between colours may differ by the resampling filters' ringing.
        const QImage a = (*ours)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        qint64 total = 0;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int difference =
                    std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                total += difference;
                // Only alpha feeds the worst case, while total covers every channel.
                worst = std::max(worst, std::abs(qAlpha(p) - qAlpha(q)));
            }
        }
        // The mean over pixels of each pixel's largest channel difference.
        EXPECT_LT(double(total) / (a.width() * a.height()), 1.5) << c.name;
        EXPECT_LE(worst, 2) << c.name; // transparency has no edges to ring on
    }
}

// libheif's own full-size decode of `file`, upright, scaled down to `size`.
QImage libheifReference(const QString& file, QSize size) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* decoded = nullptr;
    QImage result;
    if (heif_context_read_from_file(context, QFile::encodeName(file).constData(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          nullptr)
                .code == heif_error_Ok) {
        int stride = 0;
        const uint8_t* rgb =
            heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        // The image wraps libheif's plane without copying; scaled makes its own copy before
        // decoded is released.
        result = QImage(rgb, heif_image_get_width(decoded, heif_channel_interleaved),
                        heif_image_get_height(decoded, heif_channel_interleaved), stride,
                        QImage::Format_RGB888)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    }
    if (decoded)
        heif_image_release(decoded);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(context);
    return result;
}

TEST_F(HeifImageDecoderTest, everyStoredOrientationShowsAsLibheifShowsIt) {
    // An asymmetric scene, so that each of the eight orientations looks different.
    QImage source = scene();
    QPainter(&source).fillRect(0, 320, 120, 80, Qt::yellow);
    // Runs through every heif_orientation value from normal to rotate_270_cw, eight files in all.
    for (int o = heif_orientation_normal; o <= heif_orientation_rotate_270_cw; ++o) {
        const QString file = path(QString("o%1.heic").arg(o));
        ASSERT_TRUE(writeHeic(file, source, "420", heif_orientation(o)));
        const auto ours = HeifImageDecoder::decode(file, 400);
        ASSERT_TRUE(ours && ours->ok()) << o;
        const QImage& image = **ours;
        const QImage reference = libheifReference(file, image.size());
        ASSERT_FALSE(reference.isNull()) << o;
        // Quarter turns (orientations 5 to 8) stand the 2:1 scene on end.
        EXPECT_EQ(image.size(),
                  o >= heif_orientation_flip_vertically + 1 ? QSize(200, 400) : QSize(400, 200))
            << o;
        // Sample a grid away from the colour edges; each sample must match in colour.
        for (int y = 10; y < image.height(); y += 37) {
            // Samples sit at 10, 47, 84 and so on; the threshold of 120 is summed over three
            // channels.
            for (int x = 10; x < image.width(); x += 37) {
                const QColor a = image.pixelColor(x, y), b = reference.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) >
                    120) {
                    ADD_FAILURE() << "orientation " << o << " differs at " << x << "," << y;
                    // Setting y to the height also ends the outer loop, so each orientation
                    // reports at most one failure.
                    y = image.height();
                    break;
                }
            }
        }
    }
}

TEST_F(HeifImageDecoderTest, aDamagedFileGivesNothing) {
    const QString file = path("whole.heic");
    ASSERT_TRUE(writeHeic(file, scene(), "420"));
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Garbage inside the coded picture, the container intact.
    QByteArray scribbled = bytes;
    // Sixty-four bytes of 0xff replace those starting 600 bytes before the end, and the file
    // length stays the same.
    scribbled.replace(bytes.size() - 600, 64, QByteArray(64, '\xff'));
    const QString scribbledFile = path("scribbled.heic");
    QFile out(scribbledFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(scribbled);
    out.close();
    const auto scribbledResult = ImageDecoder::decode(scribbledFile, 400);
    ASSERT_FALSE(scribbledResult.ok());
    EXPECT_TRUE(scribbledResult.error().is(ImageDecodeError::unreadable));

    // Cut to half and to all but the last 200 bytes; each cut must count as unreadable rather than
    // give a partial picture.
    for (qsizetype keep : {bytes.size() / 2, bytes.size() - 200}) {
        const QString cut = path(QString("cut%1.heic").arg(keep));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(keep));
        f.close();
        const auto result = ImageDecoder::decode(cut, 400);
        ASSERT_FALSE(result.ok()) << keep;
        EXPECT_TRUE(result.error().is(ImageDecodeError::unreadable)) << keep;
    }
}

TEST_F(HeifImageDecoderTest, aGridIsPastedTogetherAndCut) {
    // Four 256 × 256 tiles, one colour each, shown as a 500 × 400 picture.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<HeifContainer::Tile> tiles;
    // A 2 × 2 grid of 256 tiles spans 512 × 512 and is cut to 500 × 400, so the right column shows
    // 244 of its pixels and the bottom row 144 of its rows.
    for (int i = 0; i < 4; ++i) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(colours[i]);
        const QString file = path(QString("tile%1.heic").arg(i));
        ASSERT_TRUE(writeHeic(file, tile, "420"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto single = HeifContainer::primaryPicture(f.readAll());
        // Each single-tile file must yield exactly one tile, whose configuration and coded bytes
        // gridFile reuses.
        ASSERT_TRUE(single && single->tiles.size() == 1);
        tiles.append(single->tiles[0]);
    }
    const QString file = path("grid.heic");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(gridFile(tiles, {256, 256}, 2, 2, 500, 400));
    out.close();

    const auto decoded = HeifImageDecoder::decode(file, 1800);
    ASSERT_TRUE(decoded && decoded->ok());
    const QImage& image = **decoded;
    ASSERT_EQ(image.size(), QSize(500, 400));
    const struct {
        QPoint at;
        QColor colour;
    } samples[] = {{{100, 100}, Qt::red},
                   {{400, 100}, Qt::green},
                   {{100, 350}, Qt::blue},
                   {{490, 390}, Qt::yellow}};
    for (const auto& sample : samples) {
        const QColor got = image.pixelColor(sample.at);
        EXPECT_NEAR(got.red(), sample.colour.red(), 12) << sample.at.x() << "," << sample.at.y();
        EXPECT_NEAR(got.green(), sample.colour.green(), 12)
            << sample.at.x() << "," << sample.at.y();
        EXPECT_NEAR(got.blue(), sample.colour.blue(), 12) << sample.at.x() << "," << sample.at.y();
    }
    // libheif reads the hand-made file the same way.
    const QImage reference = libheifReference(file, image.size());
    ASSERT_EQ(reference.size(), image.size());
    for (const auto& sample : samples)
        EXPECT_EQ(reference.pixelColor(sample.at).rgb() & 0x808080,
                  image.pixelColor(sample.at).rgb() & 0x808080);

    // A grid that promises more tiles than it lists is left to libheif, which refuses it.
    out.open(QIODevice::WriteOnly);
    // Reopening for writing truncates the file; it now holds three tiles for a grid of four.
    out.write(gridFile(tiles.mid(0, 3), {256, 256}, 2, 2, 500, 400));
    out.close();
    EXPECT_FALSE(HeifImageDecoder::decode(file, 1800));
    EXPECT_FALSE(ImageDecoder::decode(file, 1800).ok());
}

} // namespace
