// Bytes of a wallpaper package's "metadata.json" -> the installed stills' package reader. A name it
// gives is never empty and comes trimmed.
#include "catalog/WallpaperPackage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto name = plindo::WallpaperPackage::nameFromMetadata(bytes);
    if (name && (name->isEmpty() || *name != name->trimmed()))
        std::abort();
    return 0;
}
