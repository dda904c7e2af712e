// The movie rewriter walks boxes, sample tables and parameter sets of a file. Our own writer
// produces that file, but a damaged one must still be refused without a crash or a hang; whatever
// it accepts must stay walkable and keep its groups when marked again.
#include "live/TemporalLayerGroups.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.mov"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    if (plindo::TemporalLayerGroups::addToMovie(path) &&
        !plindo::TemporalLayerGroups::addToMovie(path))
        __builtin_trap();
    return 0;
}
