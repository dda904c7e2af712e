#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace plindo {

// A GNOME background list ("gnome-background-properties/*.xml"): `<wallpapers>` holding
// `<wallpaper>` elements, each with a `<name>`, a `<filename>` and, for a light/dark pair, a
// `<filename-dark>`.
class GnomeBackgroundList {
public:
    // Larger lists are refused rather than parsed.
    static constexpr qint64 maximumFileSize = 1024 * 1024;

    struct Wallpaper {
        QString name;     // trimmed; may be empty
        QString filename; // as written: usually an absolute path
        QString filenameDark;

        bool operator==(const Wallpaper&) const = default;
    };

    // The wallpapers in document order, leaving out those marked deleted="true" and those without
    // a file name. None when the bytes are not well-formed XML with a `<wallpapers>` root.
    static std::optional<QList<Wallpaper>> parse(const QByteArray& xml);
};

} // namespace plindo
