/*
 * Reports whether a movie already carries 'tscl' and 'tsas' sample groups. It steps from one
 * top-level box header to the next until it reaches "moov", then byte-searches that box without
 * parsing its contents.
 */
#include "live/TemporalScalabilityProbe.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plindo {

bool TemporalScalabilityProbe::hasSampleGroups(const QString& path) {
    // Unbuffered, so that only the box headers and the searched part of "moov" are read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 fileSize = file.size();
    if (fileSize <= 7)
        return false;
    uint64_t offset = 0;
    while (true) {
        file.seek(qint64(offset));
        uchar header[8];
        if (file.read(reinterpret_cast<char*>(header), 8) != 8)
            return false;
        uint64_t size = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 |
                        uint64_t(header[2]) << 8 | header[3];
        const bool isMoov = std::memcmp(header + 4, "moov", 4) == 0;
        uint64_t headerSize = 8;
        // A size of 1 means a 64-bit size follows the type, making a 16-byte header; a size of 0
        // means the box runs to the end of the file.
        if (size == 1) {
            uchar large[8];
            if (file.read(reinterpret_cast<char*>(large), 8) != 8)
                return false;
            size = 0;
            for (uchar b : large)
                size = size << 8 | b;
            headerSize = 16;
        } else if (size == 0) {
            size = uint64_t(fileSize) - offset;
        }
        // Rejects sizes smaller than their own header or larger than the rest of the file, so the
        // walk cannot go backwards or past the end.
        if (size <= 7 || size < headerSize || size > uint64_t(fileSize) - offset)
            return false;
        if (isMoov) {
            const QByteArray moov =
                file.read(qint64(std::min<uint64_t>(size - headerSize, moovSearchLimit)));
            if (moov.isEmpty())
                return false;
            // A plain byte search, so either code counts wherever it appears in the bytes read.
            return moov.contains("tscl") && moov.contains("tsas");
        }
        offset += size;
        if (uint64_t(fileSize) - offset < 8)
            return false;
    }
}

} // namespace plindo
