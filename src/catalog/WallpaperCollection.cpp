/*
 * Maps catalog groups between their case, their stored identifier and their display title, and
 * sorts wallpapers into groups by release or category. One static table holds each case's raw
 * value and title in enum order: lookups index it by the enum value, and searches walk it in
 * order. A named collection is the case `more` plus a non-empty name, and that name supplies its
 * raw value and title. Aerials are grouped by words in their subcategory key, then by their exact
 * category key; pictures are grouped by the prefix of their lowercased name.
 */
#include "catalog/WallpaperCollection.h"

#include "platform/SystemInfo.h"

#include <array>

namespace plindo {

namespace {

struct CollectionInfo {
    WallpaperCollection::Value value;
    const char* rawValue;
    const char* title;
};

// The order must match the enum, because info() indexes this array by the enum value; moving an
// entry would give a case another case's raw value and title.
constexpr std::array<CollectionInfo, 15> kCollections{{
    {WallpaperCollection::macOS27, "macOS27", "macOS 27"},
    {WallpaperCollection::macOS26, "macOS26", "Tahoe 26"},
    {WallpaperCollection::macOS15, "macOS15", "Sequoia 15"},
    {WallpaperCollection::macOS14, "macOS14", "Sonoma 14"},
    {WallpaperCollection::macOS13, "macOS13", "Ventura 13"},
    {WallpaperCollection::macOS12, "macOS12", "Monterey 12"},
    {WallpaperCollection::bigSur, "bigSur", "Big Sur 11"},
    {WallpaperCollection::catalina, "catalina", "Catalina"},
    {WallpaperCollection::mojave, "mojave", "Mojave"},
    {WallpaperCollection::landscapes, "landscapes", "Landscapes"},
    {WallpaperCollection::cities, "cities", "Cities"},
    {WallpaperCollection::underwater, "underwater", "Underwater"},
    {WallpaperCollection::space, "space", "Space"},
    {WallpaperCollection::macColors, "macColors", "Mac Colors"},
    {WallpaperCollection::more, "more", "More"},
}};

const CollectionInfo& info(WallpaperCollection::Value value) {
    return kCollections[static_cast<size_t>(value)];
}

const QLatin1String kNamedPrefix("named:");

} // namespace

WallpaperCollection WallpaperCollection::named(const QString& title) {
    WallpaperCollection collection(more);
    // An empty name would make the case `more`; such a group is still a group of its own.
    collection.name_ = title.isEmpty() ? QStringLiteral(" ") : title;
    return collection;
}

QString WallpaperCollection::rawValue() const {
    if (isNamed())
        return kNamedPrefix + name_;
    return QString::fromLatin1(info(value_).rawValue);
}

QString WallpaperCollection::title() const {
    if (isNamed())
        return name_;
    return QString::fromLatin1(info(value_).title);
}

std::optional<WallpaperCollection> WallpaperCollection::fromId(const QString& id) {
    // The length test sends a bare "named:" on to fromRawValue, which matches no case, so it gives
    // none rather than a collection with an empty name.
    if (id.startsWith(kNamedPrefix) && id.size() > kNamedPrefix.size())
        return named(id.mid(kNamedPrefix.size()));
    return fromRawValue(id);
}

QList<WallpaperCollection> WallpaperCollection::allCases() {
    QList<WallpaperCollection> cases;
    for (const auto& entry : kCollections)
        cases.append(entry.value);
    return cases;
}

std::optional<WallpaperCollection> WallpaperCollection::fromRawValue(const QString& rawValue) {
    for (const auto& entry : kCollections) {
        if (rawValue == QLatin1String(entry.rawValue))
            return WallpaperCollection(entry.value);
    }
    return std::nullopt;
}

std::optional<WallpaperCollection>
WallpaperCollection::currentRelease(const SystemInfo& systemInfo) {
    // Releases 16 through 25, and any below 11 or above 27, have no collection of their own and
    // give none.
    switch (systemInfo.operatingSystemVersion().majorVersion) {
    case 11:
        return bigSur;
    case 12:
        return macOS12;
    case 13:
        return macOS13;
    case 14:
        return macOS14;
    case 15:
        return macOS15;
    case 26:
        return macOS26;
    case 27:
        return macOS27;
    default:
        return std::nullopt;
    }
}

WallpaperCollection WallpaperCollection::forAerial(const std::optional<QString>& subcategoryKey,
                                                   const std::optional<QString>& categoryKey) {
    const QString subcategory = subcategoryKey.value_or(QString());
    static constexpr std::array<std::pair<const char*, Value>, 4> kReleases{{
        {"GoldenGate", macOS27},
        {"Tahoe", macOS26},
        {"Sequoia", macOS15},
        {"Sonoma", macOS14},
    }};
    // Release words in the subcategory are checked first and win over the category. The match is
    // case-sensitive containment, so any key containing "Sonoma" gives macOS14. A missing
    // subcategory becomes an empty string, which matches no word.
    for (const auto& [word, collection] : kReleases) {
        if (subcategory.contains(QLatin1String(word), Qt::CaseSensitive))
            return collection;
    }
    if (!categoryKey)
        return more;
    static constexpr std::array<std::pair<const char*, Value>, 5> kCategories{{
        {"AerialCategoryLandscapes", landscapes},
        {"AerialCategoryCities", cities},
        {"AerialCategoryUnderwater", underwater},
        {"AerialCategorySpace", space},
        {"AerialCategoryMac", macColors},
    }};
    // A category key must match one of these whole and exactly; any other key falls through to
    // more.
    for (const auto& [key, collection] : kCategories) {
        if (*categoryKey == QLatin1String(key))
            return collection;
    }
    return more;
}

WallpaperCollection WallpaperCollection::forPicture(const QString& name) {
    // QString::toLower is full Unicode lowercasing without a locale.
    const QString lowered = name.toLower();
    static constexpr std::array<std::pair<const char*, Value>, 10> kPrefixes{{
        {"sequoia", macOS15},
        {"sonoma", macOS14},
        {"ventura", macOS13},
        {"monterey", macOS12},
        {"big sur", bigSur},
        {"catalina", catalina},
        {"mojave", mojave},
        {"mac ", macColors},
        {"imac ", macColors},
        {"hello", macColors},
    }};
    // The first matching prefix wins. The trailing space in "mac " keeps a name like "macOS Wave"
    // out, while "Mac Blue" goes to macColors.
    for (const auto& [prefix, collection] : kPrefixes) {
        if (lowered.startsWith(QLatin1String(prefix)))
            return collection;
    }
    return more;
}

} // namespace plindo
