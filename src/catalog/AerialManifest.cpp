/*
 * Reads a JSON manifest into a ranked list of video assets. parse checks the size and shape first,
 * then collects each category's rank and name key and each subcategory's name key, ranks each
 * asset by its first category, stable-sorts, and finally filters and converts each record. The
 * helpers in the anonymous namespace do strict type checks, so a value of the wrong JSON type
 * reads as missing rather than as a default.
 */
#include "catalog/AerialManifest.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace plindo {

namespace {

// An empty array counts as an array of objects, since all_of holds vacuously.
bool isArrayOfObjects(const QJsonValue& value) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
                       [](const QJsonValue& v) { return v.isObject(); });
}

// The first element of an array of strings; none when the value is not such an array or is empty.
std::optional<QString> firstString(const QJsonValue& value, bool* isStringArray = nullptr) {
    // The out flag is cleared first so that a caller sees false on every early return.
    if (isStringArray)
        *isStringArray = false;
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); }))
        return std::nullopt;
    if (isStringArray)
        *isStringArray = true;
    // An empty array still sets the flag: it is a string array, just without a first element.
    if (array.isEmpty())
        return std::nullopt;
    return array.first().toString();
}

// An integer JSON number (JSON has only doubles; integral values within range count).
// Any whole number in the 64-bit range: integers are read exactly, whole doubles within the range
// converted; anything else (a fraction, a number beyond the range, another type) is missing.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // When the value holds an integer, toVariant gives it as LongLong and it is returned exactly,
    // without passing through a double.
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    const double number = value.toDouble();
    // -2^63 is a double exactly; 2^63 is the first one beyond the range.
    constexpr double limit = 9223372036854775808.0;
    // Example: 1.5 is not whole and 1e19 is at or past 2^63, so both are missing; 3.0 becomes 3.
    if (!std::isfinite(number) || number < -limit || number >= limit ||
        number != std::trunc(number))
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QString> stringMember(const QJsonObject& object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Rejects empty names, "." and "..", any slash or backslash, and NUL, so the id stays a single
// path component.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

} // namespace

QString AerialManifest::titleCased(const QString& text) {
    // Each word is non-empty after SkipEmptyParts, so characters.first() always has an element.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList cased;
    cased.reserve(words.size());
    for (const QString& word : words) {
        // Works on code points so that a character outside the BMP is title-cased whole rather
        // than as a surrogate half.
        const QList<uint> characters = word.toUcs4();
        const char32_t first = QChar::toTitleCase(char32_t(characters.first()));
        QString title = QString::fromUcs4(&first, 1);
        const QList<uint> rest = characters.mid(1);
        title += QString::fromUcs4(reinterpret_cast<const char32_t*>(rest.constData()), rest.size())
                     .toLower();
        cased.append(title);
    }
    return cased.join(QLatin1Char(' '));
}

std::optional<QList<AerialManifest::Asset>>
AerialManifest::parse(const QByteArray& json, const QString& excludedCategoryID) {
    // The size is checked before parsing, so an oversized input is refused without being read as
    // JSON.
    if (json.size() > maximumFileSize)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue assetsValue = root.value(QLatin1String("assets"));
    if (!isArrayOfObjects(assetsValue))
        return std::nullopt;

    QHash<QString, qint64> rankOfCategory;
    QHash<QString, QString> categoryKeys;
    QHash<QString, QString> subcategoryKeys;
    const QJsonValue categoriesValue = root.value(QLatin1String("categories"));
    if (isArrayOfObjects(categoriesValue)) {
        const QJsonArray categories = categoriesValue.toArray();
        for (qsizetype position = 0; position < categories.size(); ++position) {
            const QJsonObject category = categories.at(position).toObject();
            const auto id = stringMember(category, QLatin1String("id"));
            if (!id)
                continue;
            // A category without a usable preferredOrder ranks by its position in the array; a
            // repeated id takes the later entry's rank.
            rankOfCategory.insert(
                *id,
                integerValue(category.value(QLatin1String("preferredOrder"))).value_or(position));
            // The key map follows the same latest-wins rule: a later duplicate without a key
            // removes the earlier one's key.
            if (const auto key = stringMember(category, QLatin1String("localizedNameKey")))
                categoryKeys.insert(*id, *key);
            else
                categoryKeys.remove(*id);
            const QJsonValue subcategories = category.value(QLatin1String("subcategories"));
            if (!isArrayOfObjects(subcategories))
                continue;
            for (const QJsonValue& value : subcategories.toArray()) {
                const QJsonObject subcategory = value.toObject();
                const auto subId = stringMember(subcategory, QLatin1String("id"));
                const auto subKey = stringMember(subcategory, QLatin1String("localizedNameKey"));
                // Subcategories from all categories go into one map, later ids overwriting earlier
                // ones.
                if (subId && subKey)
                    subcategoryKeys.insert(*subId, *subKey);
            }
        }
    }

    const QJsonArray assets = assetsValue.toArray();
    struct Ranked {
        qint64 rank;
        QJsonObject object;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<size_t>(assets.size()));
    for (const QJsonValue& value : assets) {
        const QJsonObject object = value.toObject();
        // Assets with no string first category, or one not in the table, rank last at the maximum.
        qint64 rank = std::numeric_limits<qint64>::max();
        if (const auto first = firstString(object.value(QLatin1String("categories"))))
            rank = rankOfCategory.value(*first, rank);
        ranked.push_back({rank, object});
    }
    // stable_sort keeps manifest order among equal ranks. Example: ranks 2, 0, 2 sort to the
    // second record, then the first, then the third.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });

    QList<Asset> result;
    result.reserve(static_cast<qsizetype>(ranked.size()));
    for (const Ranked& entry : ranked) {
        const QJsonObject& object = entry.object;
        const auto id = stringMember(object, QLatin1String("id"));
        const auto address = stringMember(object, QLatin1String("url-4K-SDR-240FPS"));
        // The id names the downloaded video and the thumbnail file, so it must be a plain file
        // name.
        if (!id || !address || !isPlainFileName(*id))
            continue;
        // StrictMode rejects a malformed address instead of repairing it.
        const QUrl url(*address, QUrl::StrictMode);
        // The scheme is compared as written: only an exact "https" qualifies.
        if (!url.isValid() || url.scheme() != QLatin1String("https") ||
            !address->startsWith(QLatin1String("https:")))
            continue;

        bool categoriesAreStrings = false;
        const QJsonValue categories = object.value(QLatin1String("categories"));
        const auto firstCategory = firstString(categories, &categoriesAreStrings);
        // The exclusion looks at every category, not just the first, but only when they are all
        // strings.
        if (categoriesAreStrings && categories.toArray().contains(QJsonValue(excludedCategoryID)))
            continue;

        Asset asset;
        asset.id = *id;
        asset.remoteURL = url;
        // Example: "BEACH_sunset_01" becomes "Beach Sunset 01".
        if (const auto shotID = stringMember(object, QLatin1String("shotID")))
            asset.fallbackName =
                titleCased(QString(*shotID).replace(QLatin1Char('_'), QLatin1Char(' ')));
        else
            asset.fallbackName = *id;
        asset.localizedNameKey = stringMember(object, QLatin1String("localizedNameKey"));
        // Only the first subcategory and the first category are looked up; a key missing from the
        // tables leaves the field empty.
        if (const auto firstSubcategory =
                firstString(object.value(QLatin1String("subcategories")))) {
            const auto it = subcategoryKeys.constFind(*firstSubcategory);
            if (it != subcategoryKeys.constEnd())
                asset.subcategoryKey = *it;
        }
        if (firstCategory) {
            const auto it = categoryKeys.constFind(*firstCategory);
            if (it != categoryKeys.constEnd())
                asset.categoryKey = *it;
        }
        const QJsonValue variant = object.value(QLatin1String("variant"));
        // Any variant object marks the asset; only an orientation of exactly "portrait" makes it
        // portrait.
        if (variant.isObject()) {
            asset.isVariant = true;
            const QJsonValue orientation = variant.toObject().value(QLatin1String("orientation"));
            asset.isPortrait =
                orientation.isString() && orientation.toString() == QLatin1String("portrait");
        }
        result.append(std::move(asset));
    }
    return result;
}

} // namespace plindo
