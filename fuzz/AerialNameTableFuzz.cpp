// Bytes of a "Localizable.nocache.loctable" -> the bounded property-list reader and the name
// table's language selection, for a few preferred-language lists.
#include "catalog/AerialNameTable.h"
#include "formats/PropertyList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto table = plindo::PropertyList::parse(bytes);
    if (!table)
        return 0;
    for (const QStringList& languages :
         {QStringList{}, QStringList{QStringLiteral("en-GB")}, QStringList{QStringLiteral("-")},
          QStringList{QStringLiteral("zh-Hans-CN"), QStringLiteral("fr")}})
        (void)plindo::AerialNameTable::namesForLanguages(*table, languages);
    (void)plindo::AerialNameTable::dictionaryTable(*table);
    return 0;
}
