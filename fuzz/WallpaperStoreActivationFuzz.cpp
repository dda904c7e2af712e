// The wallpaper store belongs to the system wallpaper agent; its bytes are outside input.
// Activating an aerial in any store must never crash, and the agent must then read back the asset
// ID.
#include "live/WallpaperStoreActivation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using plindo::WallpaperStoreActivation;
    const QByteArray store(reinterpret_cast<const char*>(data), qsizetype(size));
    WallpaperStoreActivation::activeAssetID(store);
    const QString id = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    const std::optional<QByteArray> written = WallpaperStoreActivation::activated(
        store, id, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    if (written && WallpaperStoreActivation::activeAssetID(*written) != id)
        __builtin_trap();
    return 0;
}
