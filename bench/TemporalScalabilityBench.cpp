// The probe on a 2 GiB movie whose "moov" (32 MiB, the marks near its start) follows the media
// data: the bytes it reads, counted by the kernel for this process, against 16 MiB plus the box
// headers. Target: ratio at most 1.00; the file is sparse, so it costs no disk.

#include "BenchSupport.h"
#include "live/TemporalTranscoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

long long bytesReadSoFar() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

QByteArray be32(quint32 v) {
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.mov");
    const qint64 mdatSize = 2LL * 1024 * 1024 * 1024;
    const qint64 moovSize = 32LL * 1024 * 1024;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(be32(20) + "ftypqt  " + be32(0) + "qt  ");
        // A 64-bit "mdat" whose payload is left as a hole.
        const qint64 mdatAt = file.pos();
        file.write(be32(1) + "mdat");
        for (int i = 7; i >= 0; --i)
            file.putChar(char(quint64(mdatSize) >> (8 * i)));
        file.seek(mdatAt + mdatSize);
        QByteArray moov = be32(quint32(moovSize)) + "moov";
        moov += be32(16) + "sgpd" + be32(0) + "tscl";
        moov += be32(16) + "sgpd" + be32(0) + "tsas";
        moov.append(QByteArray(moovSize - moov.size(), '\0'));
        file.write(moov);
    }

    // Reading /proc/self/io counts too: measure that once and take it off.
    const long long first = bytesReadSoFar();
    const long long itself = bytesReadSoFar() - first;
    const long long before = bytesReadSoFar();
    const auto start = std::chrono::steady_clock::now();
    const bool scalable = plindo::TemporalTranscoder::hasTemporalScalability(path);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long long read = bytesReadSoFar() - before - itself;
    if (!scalable || before < 0) {
        std::fprintf(stderr, "the probe did not find the marks (or /proc/self/io is missing)\n");
        return 1;
    }
    // Headers: ftyp (8), mdat (16), moov (8).
    const double allowed = 16.0 * 1024 * 1024 + 32;
    std::printf("probe read %lld bytes in %.1f ms\n", read, ms);
    bench::printRatio("probe_bytes_read_vs_16MiB", double(read) / allowed, "<= 1.00");
    return 0;
}
