// Registry values come from the user defaults, which anything can write. Splitting and decoding
// must never crash, and a decoded value must encode and decode back to the same fields.
#include "live/AerialRegistryEntry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList pieces = plindo::AerialRegistryEntry::split(value);
    if (pieces.size() > 4)
        __builtin_trap();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty() || (i < 3 && pieces[i].contains(QLatin1Char('|'))))
            __builtin_trap();
    }
    const std::optional<plindo::AerialRegistryEntry> entry =
        plindo::AerialRegistryEntry::decode(value);
    if (!entry || !std::isfinite(entry->modificationTime))
        return 0;
    const std::optional<plindo::AerialRegistryEntry> again =
        plindo::AerialRegistryEntry::decode(entry->encoded());
    if (!again || again->assetID != entry->assetID || again->size != entry->size ||
        again->modificationTime != entry->modificationTime || again->name != entry->name)
        __builtin_trap();
    return 0;
}
