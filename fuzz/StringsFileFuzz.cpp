// Bytes of an old-style text ".strings" file -> the strings-file reader.
#include "formats/StringsFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)plindo::StringsFile::parse(bytes);
    return 0;
}
