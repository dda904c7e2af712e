// Bytes of the wallpaper agent's "entries.json" -> the catalog's manifest reader. Every asset it
// returns must be usable as the catalog lists it: an https address, a plain file name as id, and
// never the program's own category.
#include "catalog/AerialManifest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString own = QStringLiteral("KA000000-0000-4000-8000-000000000001");
    const auto assets = plindo::AerialManifest::parse(bytes, own);
    if (!assets)
        return 0;
    for (const auto& asset : *assets) {
        if (asset.remoteURL.scheme() != QLatin1String("https") || asset.id.isEmpty() ||
            asset.id.contains(QLatin1Char('/')) || asset.id == QLatin1String(".."))
            std::abort();
        if (asset.isPortrait && !asset.isVariant)
            std::abort();
        (void)plindo::AerialManifest::titleCased(asset.fallbackName);
    }
    return 0;
}
