/*
 * Maps item kinds to their raw strings and titles, and raw strings back to kinds.
 */
#include "catalog/SystemWallpaperItem.h"

namespace plindo {

QString SystemWallpaperItem::rawValue(Kind kind) {
    switch (kind) {
    case Kind::aerial:
        return QStringLiteral("aerial");
    case Kind::dynamic:
        return QStringLiteral("dynamic");
    case Kind::staticImage:
        return QStringLiteral("staticImage");
    }
    // Reached only for a value outside the enum, which gives an empty string.
    return {};
}

QString SystemWallpaperItem::title(Kind kind) {
    switch (kind) {
    case Kind::aerial:
        return QStringLiteral("Aerial");
    case Kind::dynamic:
        return QStringLiteral("Dynamic");
    case Kind::staticImage:
        return QStringLiteral("Still");
    }
    return {};
}

std::optional<SystemWallpaperItem::Kind> SystemWallpaperItem::kindFromRawValue(const QString& raw) {
    // Exact, case-sensitive match against rawValue: "aerial" gives aerial, while "Aerial" gives
    // none.
    for (Kind kind : {Kind::aerial, Kind::dynamic, Kind::staticImage}) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace plindo
