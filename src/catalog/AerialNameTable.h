#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace plindo {

// The aerials' localized name table: a property list from language code to a dictionary of name
// key to text (a language's dictionary may itself be stored as property-list data).
class AerialNameTable {
public:
    // A dictionary value unchanged; data holding a property-list dictionary, parsed; else none.
    static std::optional<QVariantMap> dictionaryTable(const QVariant& value);

    // One table from the names of the bundle's "<language>.lproj/Localizable.nocache.strings"
    // files (`stringsByLanguage`: language to dictionary) and its loctable: for each language the
    // entries of both, the loctable's where both have a key.
    static QVariantMap combined(const QVariantMap& stringsByLanguage, const QVariant& loctable);

    // The string entries of the table for the user's first preferred language: tried as written
    // with "-" turned into "_", then its base language, then "en", then the alphabetically first
    // language of the table. Empty when the table is not a dictionary or nothing fits.
    static QHash<QString, QString> namesForLanguages(const QVariant& table,
                                                     const QStringList& preferredLanguages);
};

} // namespace plindo
