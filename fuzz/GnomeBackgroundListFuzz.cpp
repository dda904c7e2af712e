// Bytes of a GNOME background list ("gnome-background-properties/*.xml") -> the installed stills'
// list reader. Every wallpaper it returns names a file, and its texts come trimmed.
#include "catalog/GnomeBackgroundList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto wallpapers = plindo::GnomeBackgroundList::parse(bytes);
    if (!wallpapers)
        return 0;
    for (const auto& wallpaper : *wallpapers) {
        if (wallpaper.filename.isEmpty() || wallpaper.filename != wallpaper.filename.trimmed() ||
            wallpaper.name != wallpaper.name.trimmed())
            std::abort();
    }
    return 0;
}
