/*
 * Makes test movies by running the ffmpeg command line. `arguments` turns an `Options` into one
 * command. `write` runs it, remuxes when a rotation must be stored, and may pad the result with a
 * trailing `free` box. `cached` keys each movie by its command line and padded size and makes it
 * once per process in a shared temporary folder. `shownFrame` has ffmpeg decode the first frame to
 * a PNG.
 */
#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace plindo::test {

namespace {

// Runs the ffmpeg command line to completion; true when it succeeds.
bool ffmpeg(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return false;
    QProcess process;
    // Only errors are logged, and an existing output is overwritten. The process gets at most five
    // minutes.
    process.start(program, QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(300'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QStringList arguments(const QString& path, const TestMovie::Options& o) {
    using Codec = TestMovie::Codec;
    using Pattern = TestMovie::Pattern;
    // An invalid `size` falls back to a `side` × `side` square.
    const QSize size = o.size.isValid() ? o.size : QSize(o.side, o.side);
    const QString length = o.seconds > 0 ? QString::number(o.seconds) : QString();
    // A tone-only clip ignores every other option: a fixed one-second 440 Hz sine encoded as AAC.
    if (o.pattern == Pattern::toneOnly)
        return {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", path};

    const QString picture =
        QStringLiteral("size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(o.rate);
    QStringList args{"-f", "lavfi", "-i"};
    switch (o.pattern) {
    case Pattern::testsrc:
        args << "testsrc=" + picture;
        break;
    case Pattern::testsrc2:
        args << "testsrc2=" + picture;
        break;
    case Pattern::halves:
    case Pattern::greenWindow:
        // Both start as a red picture; the filters added below paint the blue half or the green
        // window over it.
        args << "color=c=red:" + picture;
        break;
    case Pattern::grey:
        args << "color=c=gray:" + picture;
        break;
    case Pattern::toneOnly:
        break;
    }
    if (o.silentAudio)
        args += {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-c:a", "aac", "-shortest"};
    if (o.pattern == Pattern::halves)
        args += {"-vf", "drawbox=x=iw/2:y=0:w=iw/2:h=ih:color=blue:t=fill"};
    if (o.pattern == Pattern::greenWindow)
        args << "-vf"
             << QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih:color=green:t=fill:"
                               "enable='between(t,%1,%2)'")
                    .arg(o.greenFrom)
                    .arg(o.greenTo);
    // A positive `seconds` wins; otherwise the length is `frames`.
    if (length.isEmpty())
        args << "-frames:v" << QString::number(o.frames);
    else
        args << "-t" << length;
    switch (o.codec) {
    case Codec::raw:
        args += {"-c:v", "rawvideo", "-pix_fmt", "rgb24", "-f", "mov"};
        break;
    case Codec::h264:
        args += {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        break;
    case Codec::mpeg4:
        args += {"-c:v", "mpeg4", "-q:v", "5"};
        break;
    case Codec::hevc10:
        args += {"-c:v",     "libx265",     "-preset",      "ultrafast",
                 "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error"};
        break;
    }
    // Zero or less, and negative here, leave the encoder's own setting.
    if (o.keyFrameInterval > 0)
        args << "-g" << QString::number(o.keyFrameInterval);
    if (o.bFrames >= 0)
        args << "-bf" << QString::number(o.bFrames);
    if (o.indexFirst)
        args += {"-movflags", "+faststart"};
    return args << path;
}

} // namespace

bool TestMovie::write(const QString& path, const Options& options) {
    if (options.rotation == 0) {
        if (!ffmpeg(arguments(path, options)))
            return false;
    } else {
        // The command line keeps a stored rotation only when it copies the stream as it is.
        const QFileInfo target(path);
        // The upright encode goes beside the target as "name.upright.ext" and is removed whether
        // or not the remux succeeded.
        const QString upright =
            target.dir().filePath(target.completeBaseName() + ".upright." + target.suffix());
        QStringList remux{
            "-i",   upright,           "-c",
            "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(options.rotation)};
        if (options.indexFirst)
            remux += {"-movflags", "+faststart"};
        const bool made = ffmpeg(arguments(upright, options)) && ffmpeg(remux << path);
        QFile::remove(upright);
        if (!made)
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    // Zero or negative padding, or padding too small for a box header, leaves the movie as it is;
    // this includes `paddedSize` 0.
    const qint64 padding = options.paddedSize - file.size();
    if (padding < 16)
        return true;
    // A box with a 64-bit size: 1, "free", the size; then zeros.
    uchar header[16];
    // A size field of 1 means a 64-bit size follows. That size covers the whole box, header
    // included, so the file ends exactly at `paddedSize`.
    qToBigEndian<quint32>(1, header);
    std::memcpy(header + 4, "free", 4);
    qToBigEndian<quint64>(quint64(padding), header + 8);
    if (file.write(reinterpret_cast<const char*>(header), 16) != 16)
        return false;
    const QByteArray zeros(1 << 20, '\0');
    // Zeros go out in chunks of up to 1 MiB. Example: a movie of 10,000 bytes padded to 1,048,576
    // gets a 16-byte header, then 1,038,560 zeros in one write.
    for (qint64 left = padding - 16; left > 0; left -= zeros.size())
        if (file.write(zeros.constData(), std::min<qint64>(left, zeros.size())) < 0)
            return false;
    return file.flush();
}

QString TestMovie::cached(const QString& name, const Options& options) {
    // Statics live for the whole process, so the folder and every movie in it last until exit. The
    // mutex makes concurrent callers wait for a movie already being made.
    static QMutex lock;
    static QTemporaryDir folder;
    static QHash<QString, QString> made;
    const QMutexLocker locked(&lock);
    // The key is the command line built for `name` plus the padded size.
    const QString key =
        arguments(name, options).join(' ') + ' ' + QString::number(options.paddedSize);
    if (!made.contains(key)) {
        // The count prefix keeps movies with the same name but different keys apart; the third one
        // made is "2-name".
        const QString path = folder.filePath(QString::number(made.size()) + '-' + name);
        // A failure is stored as an empty path, so it is not retried.
        made.insert(key, write(path, options) ? path : QString());
    }
    return made.value(key);
}

QImage TestMovie::shownFrame(const QString& path) {
    QTemporaryDir folder;
    const QString png = folder.filePath("frame.png");
    if (!ffmpeg({"-i", path, "-frames:v", "1", png}))
        return {};
    // The PNG is loaded before the temporary folder is removed on return. A failed load gives a
    // null image.
    return QImage(png);
}

} // namespace plindo::test
