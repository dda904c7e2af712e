#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// The wallpaper agent's aerial manifest ("entries.json") reduced to what the catalog lists: the
// usable video records in display order (by their first category's rank, manifest order within a
// rank), each with the name keys that decide its display name and collection.
class AerialManifest {
public:
    // Larger manifests are refused rather than parsed.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    struct Asset {
        QString id;
        QUrl remoteURL;                          // https only
        QString fallbackName;                    // title-cased "shotID", else the id
        std::optional<QString> localizedNameKey; // key into the name table
        std::optional<QString> subcategoryKey;   // name key of the first subcategory
        std::optional<QString> categoryKey;      // name key of the first category
        bool isVariant = false;
        bool isPortrait = false;

        bool operator==(const Asset&) const = default;
    };

    // The assets of a manifest, leaving out records of `excludedCategoryID` and records without
    // an id or an https address. None when the bytes are not a JSON object whose "assets" is an
    // array of objects.
    static std::optional<QList<Asset>> parse(const QByteArray& json,
                                             const QString& excludedCategoryID);

    // Splits at blanks (runs collapse), upper-cases each word's first character and lower-cases
    // the rest, and joins the words with single blanks.
    static QString titleCased(const QString& text);
};

} // namespace plindo
