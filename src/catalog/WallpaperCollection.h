#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace plindo {

class SystemInfo;

// The group a catalog entry is listed under. `allCases()` gives the browser's order; the raw value
// is the case name and doubles as the identifier. Besides the fifteen cases there are named
// collections, the groups a Linux system's installed wallpapers come in (a GNOME background list,
// a wallpaper package, a backgrounds folder): titled by their name, never among `allCases()` and
// never made from a raw value, listed after the cases.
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

    WallpaperCollection(Value value) : value_(value) {}
    // A named collection titled `title`.
    static WallpaperCollection named(const QString& title);

    // For a named collection, `more` (which it is not equal to).
    Value value() const { return value_; }
    bool isNamed() const { return !name_.isEmpty(); }
    // For a named collection "named:" + its title.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

    static QList<WallpaperCollection> allCases();
    // Exactly the fifteen raw values, case-sensitive; anything else gives none.
    static std::optional<WallpaperCollection> fromRawValue(const QString& rawValue);
    // The collection an `id()` names: a case's raw value or a named collection's id.
    static std::optional<WallpaperCollection> fromId(const QString& id);
    // The collection of the running release, read afresh on every call; none for releases
    // without their own collection.
    static std::optional<WallpaperCollection> currentRelease(const SystemInfo& systemInfo);
    // The collection of an aerial from the name keys of its first subcategory and first category.
    static WallpaperCollection forAerial(const std::optional<QString>& subcategoryKey,
                                         const std::optional<QString>& categoryKey);
    // The collection of a still or dynamic picture from its display name.
    static WallpaperCollection forPicture(const QString& name);

    friend bool operator==(const WallpaperCollection& a, const WallpaperCollection& b) {
        return a.value_ == b.value_ && a.name_ == b.name_;
    }

private:
    Value value_;
    QString name_; // empty for the fifteen cases
};

inline size_t qHash(const WallpaperCollection& collection, size_t seed = 0) {
    return collection.isNamed() ? ::qHash(collection.title(), seed)
                                : ::qHash(static_cast<int>(collection.value()), seed);
}

} // namespace plindo
