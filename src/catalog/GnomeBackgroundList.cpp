/*
 * Reads a GNOME background list in a single pass of a streaming XML reader. The root must be
 * `<wallpapers>`; elements of any other name below it are skipped, and each `<wallpaper>`'s child
 * elements are read as flat text fields.
 */
#include "catalog/GnomeBackgroundList.h"

#include <QXmlStreamReader>

namespace plindo {

std::optional<QList<GnomeBackgroundList::Wallpaper>>
GnomeBackgroundList::parse(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    // The lists name a DTD that is never fetched or expanded: entities stay unresolved.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("wallpapers"))
        return std::nullopt;
    QList<Wallpaper> wallpapers;
    // readNextStartElement stops at the end of the parent or at an error; the error is checked
    // once after the loop.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("wallpaper")) {
            reader.skipCurrentElement();
            continue;
        }
        // Only the exact value "true" marks an entry as deleted.
        const bool deleted =
            reader.attributes().value(QLatin1String("deleted")) == QLatin1String("true");
        Wallpaper wallpaper;
        while (reader.readNextStartElement()) {
            const QString element = reader.name().toString();
            // A translated <name xml:lang="..."> is not the name in the list's own language.
            const bool translated = reader.attributes().hasAttribute(
                QStringLiteral("http://www.w3.org/XML/1998/namespace"), QStringLiteral("lang"));
            // SkipChildElements drops any markup nested inside a field and keeps only its text.
            const QString text =
                reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            // When a field occurs more than once, the last occurrence wins.
            if (element == QLatin1String("name") && !translated)
                wallpaper.name = text;
            else if (element == QLatin1String("filename"))
                wallpaper.filename = text;
            else if (element == QLatin1String("filename-dark"))
                wallpaper.filenameDark = text;
        }
        if (!deleted && !wallpaper.filename.isEmpty())
            wallpapers.append(wallpaper);
    }
    // An error anywhere in the document throws away every entry gathered so far.
    if (reader.hasError())
        return std::nullopt;
    return wallpapers;
}

} // namespace plindo
