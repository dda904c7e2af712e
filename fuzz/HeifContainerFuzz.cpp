// Bytes -> the HEIF item reader. Whatever it accepts must be something a decoder can be handed:
// tiles with a configuration and data, as many as the grid has cells, a size within bounds; the
// same for the picture that holds its transparency.
#include "images/HeifContainer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto picture = plindo::HeifContainer::primaryPicture(file);
    if (!picture)
        return 0;
    const auto check = [](const plindo::HeifContainer::Coded& coded) {
        if (coded.tiles.size() != qsizetype(coded.rows) * coded.columns)
            std::abort();
        if (qint64(coded.width) * coded.height > plindo::HeifContainer::maxPixels)
            std::abort();
        for (const auto& tile : coded.tiles) {
            if (tile.configuration.isEmpty() || tile.data.isEmpty() ||
                tile.data.size() > plindo::HeifContainer::maxDataSize)
                std::abort();
        }
    };
    check(*picture);
    if (picture->alpha)
        check(*picture->alpha);
    return 0;
}
