// Bytes of a defaults file -> the store's reader: parsing, every typed read, and the rewrite.
#include "formats/PropertyListDictionary.h"

#include <cstdint>
#include <cstdlib>

using plindo::PropertyListDictionary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PropertyListDictionary> parsed = PropertyListDictionary::fromData(bytes);
    if (!parsed)
        return 0;
    for (const QString& key : parsed->keys()) {
        (void)parsed->string(key);
        (void)parsed->boolean(key);
        (void)parsed->dictionary(key);
        (void)parsed->value(key);
    }
    // Writing normalises what the file held (text that is not valid UTF-8, for one); after that one
    // rewrite, reading and writing again must change nothing.
    PropertyListDictionary copy = *parsed;
    copy.setString(QStringLiteral("PlindoFuzz"), QStringLiteral("x"));
    copy.remove(QStringLiteral("PlindoFuzz"));
    const std::optional<PropertyListDictionary> first =
        PropertyListDictionary::fromData(copy.toBinary());
    if (!first)
        std::abort();
    const std::optional<PropertyListDictionary> second =
        PropertyListDictionary::fromData(first->toBinary());
    if (!second || second->keys() != first->keys())
        std::abort();
    for (const QString& key : first->keys())
        if (second->string(key) != first->string(key) ||
            second->boolean(key) != first->boolean(key) ||
            second->dictionary(key) != first->dictionary(key))
            std::abort();
    return 0;
}
