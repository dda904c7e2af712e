#include "support/TestMovie.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace plindo::test {

bool TestMovie::write(const QString& path, const Options& options) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("testsrc=size=%1x%1:rate=10").arg(options.side),
                          "-frames:v",
                          QString::number(options.frames),
                          "-c:v",
                          "rawvideo",
                          "-pix_fmt",
                          "rgb24"};
    if (options.indexFirst)
        arguments << "-movflags"
                  << "+faststart";
    arguments << "-f"
              << "mov" << path;
    QProcess process;
    process.start(ffmpeg, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    const qint64 padding = options.paddedSize - file.size();
    if (padding < 16)
        return true;
    // A box with a 64-bit size: 1, "free", the size; then zeros.
    uchar header[16];
    qToBigEndian<quint32>(1, header);
    std::memcpy(header + 4, "free", 4);
    qToBigEndian<quint64>(quint64(padding), header + 8);
    if (file.write(reinterpret_cast<const char*>(header), 16) != 16)
        return false;
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = padding - 16; left > 0; left -= zeros.size())
        if (file.write(zeros.constData(), std::min<qint64>(left, zeros.size())) < 0)
            return false;
    return file.flush();
}

} // namespace plindo::test
