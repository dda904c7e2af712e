// Any file may be handed to the probe. Whatever the bytes, it must answer without crashing, hanging
// or reading beyond what it needs.
#include "live/TemporalScalabilityProbe.h"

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
    plindo::TemporalScalabilityProbe::hasSampleGroups(path);
    return 0;
}
