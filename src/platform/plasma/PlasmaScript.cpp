/*
 * Builds the JavaScript that plasmashell's desktop scripting runs, and reads back what the read
 * script prints. Wallpapers enter a script as one JSON object assigned to a variable, and a fixed
 * loop over desktops() applies it. Setting every containment and restoring a saved list therefore
 * share setContainments and differ only in the list and the fallback. readDesktops prints a JSON
 * array that parseDesktops turns back into PlasmaWallpaper values in the same containment order.
 */
#include "platform/plasma/PlasmaScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace plindo::desktop::PlasmaScript {

namespace {

// Compact JSON leaves U+2028 and U+2029 as raw characters; both are swapped for their escapes,
// which JSON and script parsers read back as the same characters.
QString json(const QJsonDocument& document) {
    QString text = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

} // namespace

QString literal(const QString& text) {
    // A one-element array is the smallest document QJsonDocument writes; its brackets go.
    const QString array = json(QJsonDocument(QJsonArray{text}));
    // For the text say "hi" the array is ["say \"hi\""]; dropping its first and last character
    // leaves "say \"hi\"", quotes and escapes included.
    return array.mid(1, array.size() - 2);
}

namespace {

QJsonObject dataOf(const PlasmaWallpaper& wallpaper) {
    // Entries go as [key, value] pairs in an array because a QJsonObject orders keys
    // alphabetically, which would put Movie before Poster and break the writing order.
    QJsonArray entries;
    for (const auto& [key, value] : wallpaper.entries())
        entries.append(QJsonArray{key, value});
    return {{QStringLiteral("plugin"), wallpaper.plugin}, {QStringLiteral("entries"), entries}};
}

// Containment i gets each[i]; every containment after those gets `rest`, when there is one.
QString setContainments(const QList<PlasmaWallpaper>& each,
                        const std::optional<PlasmaWallpaper>& rest) {
    QJsonArray list;
    for (const PlasmaWallpaper& wallpaper : each)
        list.append(dataOf(wallpaper));
    const QJsonObject data{
        {QStringLiteral("each"), list},
        {QStringLiteral("rest"), rest ? QJsonValue(dataOf(*rest)) : QJsonValue(QJsonValue::Null)}};
    return QStringLiteral("var wallpapers = ") + json(QJsonDocument(data)) +
           QStringLiteral(";\n"
                          "var all = desktops();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    var d = all[i];\n"
                          "    var w = i < wallpapers.each.length ? wallpapers.each[i] : "
                          "wallpapers.rest;\n"
                          "    if (!w)\n"
                          "        continue;\n"
                          "    d.wallpaperPlugin = w.plugin;\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", w.plugin, \"General\"];\n"
                          "    for (var e = 0; e < w.entries.length; ++e)\n"
                          "        d.writeConfig(w.entries[e][0], w.entries[e][1]);\n"
                          "}\n");
}

} // namespace

QString setDesktops(const PlasmaWallpaper& wallpaper) {
    // With an empty `each`, every containment falls through to `rest`, so all of them get
    // `wallpaper`.
    return setContainments({}, wallpaper);
}

QString restoreDesktops(const QList<PlasmaWallpaper>& wallpapers) {
    return setContainments(wallpapers, std::nullopt);
}

QString readDesktops() {
    // The config group is switched to each containment's own plugin before reading, and every key
    // is read whatever the plugin, with an empty default; String() makes each value plain text for
    // JSON.stringify.
    return QStringLiteral(
        "var all = desktops();\n"
        "var out = [];\n"
        "for (var i = 0; i < all.length; ++i) {\n"
        "    var d = all[i];\n"
        "    var plugin = d.wallpaperPlugin;\n"
        "    d.currentConfigGroup = [\"Wallpaper\", plugin, \"General\"];\n"
        "    out.push({screen: d.screen, plugin: plugin, Image: String(d.readConfig(\"Image\", "
        "\"\")),\n"
        "              Movie: String(d.readConfig(\"Movie\", \"\")), Poster: "
        "String(d.readConfig(\"Poster\", \"\"))});\n"
        "}\n"
        "print(JSON.stringify(out));\n");
}

Result<QList<PlasmaWallpaper>> parseDesktops(const QString& printed) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(printed.trimmed().toUtf8(), &error);
    // Anything but a well-formed JSON array fails as a whole; no partial list is returned.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return Error::platform(QStringLiteral("Plasma's desktop answered with something Plindo "
                                              "can't read."));
    QList<PlasmaWallpaper> wallpapers;
    for (const QJsonValue& value : document.array()) {
        // An element that is not an object reads as an empty object, giving a wallpaper with an
        // empty plugin rather than an error.
        const QJsonObject desktop = value.toObject();
        PlasmaWallpaper wallpaper{desktop.value(QStringLiteral("plugin")).toString(), {}, {}, {}};
        // Only the two known plugins keep entries; any other plugin stays a bare name, so two such
        // wallpapers compare equal whenever their plugin names match.
        if (wallpaper.plugin == PlasmaWallpaper::imagePlugin) {
            wallpaper.image =
                PlasmaWallpaper::urlOfEntry(desktop.value(QStringLiteral("Image")).toString());
        } else if (wallpaper.plugin == PlasmaWallpaper::videoPlugin) {
            wallpaper.movie =
                PlasmaWallpaper::urlOfEntry(desktop.value(QStringLiteral("Movie")).toString());
            wallpaper.poster =
                PlasmaWallpaper::urlOfEntry(desktop.value(QStringLiteral("Poster")).toString());
        }
        wallpapers.append(wallpaper);
    }
    return wallpapers;
}

} // namespace plindo::desktop::PlasmaScript
