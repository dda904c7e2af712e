#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace plindo {

class SystemInfo;

// The group a catalog entry is listed under. `allCases()` gives the browser's order; the raw value
// is the case name and doubles as the identifier.
class WallpaperCollection {
public:
    enum Value {
        macOS27,
        macOS26,
        macOS15,
        macOS14,
        macOS13,
        macOS12,
        bigSur,
        catalina,
        mojave,
        landscapes,
        cities,
        underwater,
        space,
        macColors,
        more,
    };

    constexpr WallpaperCollection(Value value) : value_(value) {}

    constexpr Value value() const { return value_; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

    static QList<WallpaperCollection> allCases();
    // Exactly the fifteen raw values, case-sensitive; anything else gives none.
    static std::optional<WallpaperCollection> fromRawValue(const QString& rawValue);
    // The collection of the running release, read afresh on every call; none for releases
    // without their own collection.
    static std::optional<WallpaperCollection> currentRelease(const SystemInfo& systemInfo);
    // The collection of an aerial from the name keys of its first subcategory and first category.
    static WallpaperCollection forAerial(const std::optional<QString>& subcategoryKey,
                                         const std::optional<QString>& categoryKey);
    // The collection of a still or dynamic picture from its display name.
    static WallpaperCollection forPicture(const QString& name);

    friend constexpr bool operator==(WallpaperCollection a, WallpaperCollection b) {
        return a.value_ == b.value_;
    }

private:
    Value value_;
};

inline size_t qHash(WallpaperCollection collection, size_t seed = 0) {
    return ::qHash(static_cast<int>(collection.value()), seed);
}

} // namespace plindo
