/*
 * Turns one download description into a file on disk, and reuses an earlier result when one
 * exists. prepare names the file after a hash of the whole description and returns it at once if
 * it is non-empty; otherwise it hands off by kind to the video maker or the zip maker. Videos are
 * encoded by the ffmpeg tool and HEIC pictures by vips, both run through runTool, which reports
 * any failure on standard error. Both makers write a partial file first and rename it to the final
 * name only when it is complete, so a half-written result never passes the size check on a later
 * start.
 */
#include "DemoMedia.h"

#include "support/ZipBuilder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace DemoMedia {

namespace {

void complain(const QString& text) {
    std::fprintf(stderr, "demo-server: %s\n", qPrintable(text));
}

// Counts as success only a normal exit with code 0 within 300000 ms. The two output channels are
// merged so the failure message carries everything the tool printed.
bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        complain(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// A text-free landscape: a sky gradient, a sun and three ranges of hills.
QImage landscape(int width, int height, quint32 seed) {
    // Every random choice below comes from this seeded generator in a fixed order, so the same
    // seed always draws the same picture.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = int(random.bounded(360));
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 120));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 80, 250));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 60, 255));
    const double sun = height * 0.12;
    // The sun sits at 30% of the height and anywhere from 20% to 80% of the width, with a radius
    // of 12% of the height.
    p.drawEllipse(QPointF(width * (0.2 + 0.6 * random.generateDouble()), height * 0.3), sun, sun);
    for (int range = 0; range < 3; ++range) {
        QPainterPath hills(QPointF(0, height));
        // The ridges sit at 55%, 67% and 79% of the height, and each point rises by up to 15% of
        // the height; nearer ranges are drawn over farther ones.
        const double base = height * (0.55 + 0.12 * range);
        // About twelve segments across. The step is at least 1, so a picture narrower than 12
        // pixels still advances.
        for (int x = 0; x <= width; x += std::max(1, width / 12))
            hills.lineTo(x, base - random.generateDouble() * height * 0.15);
        hills.lineTo(width, height);
        hills.closeSubpath();
        p.setBrush(
            QColor::fromHsv((hue + 200 + 20 * range) % 360, 90 + 40 * range, 150 - 35 * range));
        p.drawPath(hills);
    }
    p.end();
    return image;
}

// The picture's bytes in the format its name asks for; empty on failure.
QByteArray encodePicture(const QImage& image, const QString& name) {
    // Only the suffix decides the format: heic or heif goes through vips, png stays PNG, and
    // anything else, including no suffix, becomes JPEG.
    const QString extension = QFileInfo(name).suffix().toLower();
    QByteArray bytes;
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) {
        // vips reads a PNG from a scratch folder and writes HEIC at quality 70. The folder and
        // both files are removed when it goes out of scope, after the bytes have been read.
        QTemporaryDir scratch;
        const QString png = scratch.filePath(QStringLiteral("p.png"));
        const QString heic = scratch.filePath(QStringLiteral("p.heic"));
        if (!image.save(png, "PNG") ||
            !runTool(QStringLiteral("vips"),
                     {QStringLiteral("copy"), png, heic + QStringLiteral("[Q=70]")}))
            return {};
        QFile f(heic);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char* format = extension == QLatin1String("png") ? "PNG" : "JPEG";
    return image.save(&buffer, format, 85) ? bytes : QByteArray();
}

QString prepareVideo(const QJsonObject& download, const QString& file, int index) {
    // Missing or non-numeric values fall back to 6 s at 960x540. All values are clamped, and both
    // sizes are rounded down to even for yuv420p; for example, 965 becomes 964.
    const int seconds = std::clamp(download.value(QStringLiteral("seconds")).toInt(6), 1, 60);
    const int width = std::clamp(download.value(QStringLiteral("width")).toInt(960), 64, 3840) & ~1;
    const int height =
        std::clamp(download.value(QStringLiteral("height")).toInt(540), 64, 2160) & ~1;
    // The default input is a lavfi gradients source seeded by the download's position, so each
    // video differs.
    const QString source =
        QStringLiteral("gradients=s=%1x%2:speed=0.02:seed=%3:duration=%4:rate=24")
            .arg(width)
            .arg(height)
            .arg(index + 1)
            .arg(seconds);
    // With a scene picture the movie is a slow pan across it that ends where it began, so it
    // loops without a jump; without one, drifting gradients.
    const QString scene = download.value(QStringLiteral("scene")).toString();
    QStringList input{"-f", "lavfi", "-i", source};
    QStringList filter;
    // A scene that is named but is not an existing file falls back to the gradients.
    if (!scene.isEmpty() && QFileInfo(scene).isFile()) {
        // The still is scaled about 15% larger, rounded to even, so there is room to pan. The crop
        // offset follows 0.5-0.5*cos(2πt/seconds): 0 at the start, the full margin at half the
        // length, and 0 again at the end.
        const int wider = int(width * 1.15) & ~1;
        const int taller = int(height * 1.15) & ~1;
        // Loops the still at 24 frames a second for exactly the requested length.
        input = QStringList{"-loop", "1",  "-framerate", "24", "-t", QString::number(seconds),
                            "-i",    scene};
        filter = QStringList{
            "-vf", QStringLiteral("scale=%1:%2,crop=%3:%4:x='(iw-ow)*(0.5-0.5*cos(2*PI*t/%5))'"
                                  ":y='(ih-oh)*(0.5-0.5*cos(2*PI*t/%5))'")
                       .arg(wider)
                       .arg(taller)
                       .arg(width)
                       .arg(height)
                       .arg(seconds)};
    }
    const QString partial = file + QStringLiteral(".partial.mov");
    if (!runTool(QStringLiteral("ffmpeg"),
                 QStringList{"-y", "-loglevel", "error"} + input + filter +
                     QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart", partial}))
        return {};
    // QFile::rename does not overwrite an existing file, so any stale file at the final name is
    // removed first.
    QFile::remove(file);
    return QFile::rename(partial, file) ? file : QString();
}

QString prepareZip(const QJsonObject& download, const QString& file, int index) {
    plindo::test::ZipBuilder zip;
    const QJsonArray pictures = download.value(QStringLiteral("pictures")).toArray();
    int n = 0;
    for (const QJsonValue& picture : pictures) {
        // A bare string becomes {"name": string}. An entry that is neither a string nor an object
        // ends up with an empty name and is skipped.
        const QJsonObject spec = picture.isObject()
                                     ? picture.toObject()
                                     : QJsonObject{{QStringLiteral("name"), picture.toString()}};
        const QString name = spec.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        const int width = std::clamp(spec.value(QStringLiteral("width")).toInt(1280), 16, 6144);
        const int height =
            std::clamp(spec.value(QStringLiteral("height")).toInt(width * 9 / 16), 16, 6144);
        const QByteArray bytes =
            encodePicture(landscape(width, height, quint32(index * 97 + ++n)), name);
        // One failed picture abandons the whole archive instead of serving it incomplete.
        if (bytes.isEmpty()) {
            complain(QStringLiteral("could not make the picture ") + name);
            return {};
        }
        zip.file(name, bytes);
    }
    const QString partial = file + QStringLiteral(".partial.zip");
    if (!zip.write(partial)) {
        complain(QStringLiteral("could not write ") + partial);
        return {};
    }
    QFile::remove(file);
    return QFile::rename(partial, file) ? file : QString();
}

} // namespace

// Rejects "/" alone and any path containing "..", a backslash or "?", even where ".." is only part
// of a name.
bool isServablePath(const QString& path) {
    return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("..")) &&
           !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('?')) && path.size() > 1;
}

QString prepare(const QJsonObject& download, const QString& mediaFolder, int index) {
    const QString path = download.value(QStringLiteral("path")).toString();
    const QString kind = download.value(QStringLiteral("kind")).toString();
    // The cached file is named after the whole description, so a changed description remakes it.
    const QByteArray key =
        QCryptographicHash::hash(QJsonDocument(download).toJson(QJsonDocument::Compact),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    QDir().mkpath(mediaFolder);
    const QString file =
        mediaFolder + QLatin1Char('/') + QString::fromLatin1(key) +
        (kind == QLatin1String("zip") ? QStringLiteral(".zip") : QStringLiteral(".mov"));
    // A non-empty file counts as finished, because results only arrive there by rename. A missing
    // or empty file is made again.
    if (QFileInfo(file).size() > 0)
        return file;
    if (kind == QLatin1String("video"))
        return prepareVideo(download, file, index);
    if (kind == QLatin1String("zip"))
        return prepareZip(download, file, index);
    // For an unknown kind nothing is made; the path appears only in this message.
    complain(QStringLiteral("unknown kind \"%1\" for %2").arg(kind, path));
    return {};
}

} // namespace DemoMedia
