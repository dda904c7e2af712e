// Bytes of the desktop-picture asset list -> the bounded property-list reader and the asset
// catalog built from it. Every entry must carry a valid address.
#include "catalog/MobileAssetEntry.h"
#include "formats/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto list = plindo::PropertyList::parse(bytes);
    if (!list)
        return 0;
    const auto catalog = plindo::MobileAssetEntry::catalogFromPropertyList(*list);
    for (auto it = catalog.begin(); it != catalog.end(); ++it) {
        if (!it.value().remoteURL.isValid())
            std::abort();
    }
    return 0;
}
