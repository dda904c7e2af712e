/*
 * Turns localized name tables, each given as a map or as property-list bytes, into one map per
 * language, and picks the name table for the user's preferred language. dictionaryTable normalises
 * a single table; combined merges the per-language strings with the loctable, the loctable's
 * entries winning; namesForLanguages chooses a language and keeps only string values.
 */
#include "catalog/AerialNameTable.h"

#include "formats/PropertyList.h"

#include <algorithm>

namespace plindo {

namespace {

QHash<QString, QString> stringEntries(const QVariantMap& dictionary) {
    QHash<QString, QString> names;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        // Non-string values are dropped rather than converted, so a number never appears as a
        // name.
        if (it.value().typeId() == QMetaType::QString)
            names.insert(it.key(), it.value().toString());
    }
    return names;
}

} // namespace

std::optional<QVariantMap> AerialNameTable::dictionaryTable(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QByteArray) {
        const auto parsed = PropertyList::parse(value.toByteArray());
        if (parsed && parsed->typeId() == QMetaType::QVariantMap)
            return parsed->toMap();
    }
    return std::nullopt;
}

QVariantMap AerialNameTable::combined(const QVariantMap& stringsByLanguage,
                                      const QVariant& loctable) {
    QVariantMap result;
    for (auto it = stringsByLanguage.constBegin(); it != stringsByLanguage.constEnd(); ++it)
        if (const auto dictionary = dictionaryTable(it.value()))
            result.insert(it.key(), *dictionary);
    // A loctable that is not a map adds nothing; the strings already collected stand.
    if (loctable.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap languages = loctable.toMap();
    for (auto it = languages.constBegin(); it != languages.constEnd(); ++it) {
        const auto dictionary = dictionaryTable(it.value());
        if (!dictionary)
            continue;
        QVariantMap names = result.value(it.key()).toMap();
        // QMap::insert of a map replaces values for keys present in both, so the loctable's name
        // wins over the strings table's.
        names.insert(*dictionary);
        result.insert(it.key(), names);
    }
    return result;
}

QHash<QString, QString> AerialNameTable::namesForLanguages(const QVariant& table,
                                                           const QStringList& preferredLanguages) {
    if (table.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap languages = table.toMap();
    const QString language =
        preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    const QStringList pieces = language.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const QString base = pieces.isEmpty() ? QStringLiteral("en") : pieces.first();

    // Tries the full tag with "_" for "-", then its base, then English. Example: "pt-BR" tries
    // "pt_BR", "pt", "en".
    for (const QString& key : {QString(language).replace(QLatin1Char('-'), QLatin1Char('_')), base,
                               QStringLiteral("en")}) {
        const auto it = languages.constFind(key);
        if (it == languages.constEnd())
            continue;
        // A found key whose value is not a usable table falls through to the next candidate.
        if (const auto dictionary = dictionaryTable(it.value()))
            return stringEntries(*dictionary);
    }
    if (languages.isEmpty())
        return {};
    // QVariantMap keeps its keys in QString order, which is code-unit order; pick the code-point
    // minimum explicitly so that characters outside the BMP sort as they should.
    QStringList keys = languages.keys();
    const auto first =
        std::min_element(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
            const QList<uint> ua = a.toUcs4();
            const QList<uint> ub = b.toUcs4();
            return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
        });
    // With no candidate matching, the table of the smallest language key is used, so any usable
    // table still yields names.
    if (const auto dictionary = dictionaryTable(languages.value(*first)))
        return stringEntries(*dictionary);
    return {};
}

} // namespace plindo
