#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo::desktop {

// What one Plasma wallpaper slot (a desktop containment, or the locker) shows: a wallpaper plugin
// and the entries of its [General] config group that Plindo reads and writes. A picture is Plasma's
// own image plugin with `Image`; a movie is Plindo's plugin with `Movie` and, optionally, a
// `Poster` still shown while the movie loads. Any other plugin (a colour, a slideshow) is kept as
// its name only.
struct PlasmaWallpaper {
    static inline const QString imagePlugin = QStringLiteral("org.kde.image");
    static inline const QString videoPlugin = QStringLiteral("com.plindo.video");
    // The image plugin's "Scaled and Cropped" fill mode: the canvas's cover rule.
    static constexpr int coverFillMode = 2;

    QString plugin;
    QUrl image;
    QUrl movie;
    QUrl poster;

    static PlasmaWallpaper picture(const QUrl& file) { return {imagePlugin, file, {}, {}}; }
    static PlasmaWallpaper video(const QUrl& movie, const QUrl& poster = {}) {
        return {videoPlugin, {}, movie, poster};
    }

    // The file the slot shows: the picture of the image plugin, the movie of Plindo's plugin;
    // nothing for any other plugin or an empty entry.
    std::optional<QUrl> shownFile() const;

    // The [General] entries to write for this wallpaper, in writing order, as Plasma stores them
    // (file URLs as strings).
    QList<QPair<QString, QString>> entries() const;

    // An entry as Plasma keeps it ("file:///a/b.png", or a plain path as older settings wrote it)
    // read as a URL; empty for an empty entry.
    static QUrl urlOfEntry(const QString& value);

    bool operator==(const PlasmaWallpaper&) const = default;
};

} // namespace plindo::desktop
