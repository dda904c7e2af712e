// Bytes of a TrueType or OpenType file -> the name-table reader that finds a bundled face's
// PostScript name. Any name it returns comes from inside the bytes: never longer than they are.
#include "design/FontRegistrar.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto name = plindo::FontRegistrar::postScriptName(bytes);
    if (name && name->size() > bytes.size())
        std::abort();
    return 0;
}
