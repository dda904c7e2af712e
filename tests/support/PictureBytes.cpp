/*
 * Builds picture files by hand for decoder tests. PNGs are put together chunk by chunk with a
 * local CRC. JPEGs are encoded by Qt and then get their frame size overwritten or an EXIF segment
 * spliced in. Large real pictures come from the external vips tool, through a chain of small
 * steps.
 */
#include "support/PictureBytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace plindo::test {

namespace {

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Bitwise CRC-32 over a chunk's type and data, as every PNG chunk carries. `0u - (crc & 1u)` is
// all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only on a set
// bit.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray body = type + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

} // namespace

QByteArray PictureBytes::pngClaiming(quint32 width, quint32 height, bool interlaced) {
    const QByteArray zlib = qCompress(QByteArray(4096, '\0')).mid(4); // drop Qt's length prefix
    QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The last header byte selects interlacing.
    header[12] = interlaced ? 1 : 0;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib);
}

QByteArray PictureBytes::jpegClaiming(quint16 width, quint16 height, bool progressive) {
    // Pixels vary with x and y so the encoder has real content to code.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    // The frame header: FFC0 (baseline) or FFC2 (progressive), length, precision, height, width.
    for (qsizetype i = 0; i + 8 < jpeg.size(); ++i) {
        // From the marker at `i`, the length sits at i+2, the precision at i+4, the height at i+5
        // and the width at i+7. The loop bound keeps i+8 inside the data. Only the first frame
        // header found is rewritten.
        if (quint8(jpeg[i]) == 0xFF &&
            (quint8(jpeg[i + 1]) == 0xC0 || quint8(jpeg[i + 1]) == 0xC2)) {
            qToBigEndian(height, jpeg.data() + i + 5);
            qToBigEndian(width, jpeg.data() + i + 7);
            break;
        }
    }
    return jpeg;
}

bool PictureBytes::vips(const QStringList& arguments) {
    const QString tool = QStandardPaths::findExecutable("vips");
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.start(tool, arguments);
    // Waits with no time limit. A crash or a non-zero exit counts as failure.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool PictureBytes::halves(const QString& path, QSize size, const QString& left,
                          const QString& right) {
    // Two pixels side by side, zoomed up: no intermediate file holds more than two pixels.
    QTemporaryDir dir;
    const QString black = dir.filePath("black.v"), pair = dir.filePath("pair.v");
    const QString a = dir.filePath("a.v"), b = dir.filePath("b.v");
    // The chain stops at the first failing step. `linear` adds the "r g b" offset to the black
    // pixel, giving one pixel of each colour; `join` makes them 2 × 1, and `zoom` scales that up.
    // Example: a size of 1000 × 600 zooms by 500 and 600. An odd width loses its last column, so
    // 1001 wide also gives 1000. The temporary files go when `dir` is destroyed.
    return vips({"black", black, "1", "1", "--bands", "3"}) &&
           vips({"linear", black, a, "1 1 1", left, "--uchar"}) &&
           vips({"linear", black, b, "1 1 1", right, "--uchar"}) &&
           vips({"join", a, b, pair, "horizontal"}) &&
           vips({"zoom", pair, path, QString::number(size.width() / 2),
                 QString::number(size.height())});
}

// A big-endian TIFF block with a single IFD entry whose SHORT value fills the first two bytes of
// its four-byte value field.
QByteArray PictureBytes::withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                         // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The segment length counts its own two bytes. Here the TIFF block is 26 bytes and the payload
    // 32, so the length written is 34.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    // `left(2)` keeps the start marker first, so the EXIF segment comes right after it.
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

} // namespace plindo::test
