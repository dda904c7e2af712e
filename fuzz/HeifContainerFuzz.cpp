// Bytes -> the HEIF item reader. Whatever it accepts must be something a decoder can be handed:
// tiles with a configuration and data, as many as the grid has cells, a size within bounds.
#include "core/HeifContainer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto picture = plindo::HeifContainer::primaryPicture(file);
    if (!picture)
        return 0;
    if (picture->tiles.size() != qsizetype(picture->rows) * picture->columns)
        std::abort();
    if (qint64(picture->width) * picture->height > plindo::HeifContainer::maxPixels)
        std::abort();
    for (const auto& tile : picture->tiles) {
        if (tile.configuration.isEmpty() || tile.data.isEmpty() ||
            tile.data.size() > plindo::HeifContainer::maxDataSize)
            std::abort();
    }
    return 0;
}
