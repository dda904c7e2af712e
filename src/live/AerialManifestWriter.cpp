/*
 * Rebuilds the wallpaper agent's aerial manifest from raw bytes and answers lookups on it, all
 * through static functions with no shared state. inserted parses the existing bytes (or starts
 * fresh), swaps in the object from categoryObject, drops earlier assets filed under Plindo's
 * category and appends the object from assetObject. The category nests subcategoryObject, and both
 * point at the asset by its ID. Every path written goes through fileURLText, and videoPath turns
 * that URL text back into a local path.
 */
#include "live/AerialManifestWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace plindo {

namespace {

const QString kCategoryID = QString::fromLatin1(AerialManifestWriter::categoryID);
const QString kSubcategoryID = QString::fromLatin1(AerialManifestWriter::subcategoryID);

// Only a document whose top level is an object counts. A parse error or a top-level array both
// give nothing, which inserted treats as an empty manifest.
std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The member as a list of objects when it is an array whose every element is an object; empty
// otherwise.
QJsonArray objectArray(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        // One stray element empties the whole result, so a "categories" of [{"id": "x"}, 3] is
        // rewritten by inserted as just Plindo's category.
        if (!element.isObject())
            return {};
    }
    return array;
}

// Whether the value is an array of strings (every element a string) containing `text`.
bool stringArrayContains(const QJsonValue& value, const QString& text) {
    if (!value.isArray())
        return false;
    bool found = false;
    for (const QJsonValue& element : value.toArray()) {
        // A non-string element makes the test false even after a match, so an asset whose
        // "categories" is ["x", 5, kCategoryID] is kept by inserted.
        if (!element.isString())
            return false;
        found = found || element.toString() == text;
    }
    return found;
}

} // namespace

QString AerialManifestWriter::fileURLText(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

QJsonObject AerialManifestWriter::subcategoryObject(const Asset& asset) {
    return QJsonObject{
        {QStringLiteral("id"), kSubcategoryID},
        {QStringLiteral("localizedNameKey"), QStringLiteral("Plindo")},
        {QStringLiteral("localizedDescriptionKey"), QStringLiteral("Plindo custom wallpaper")},
        {QStringLiteral("preferredOrder"), 0},
        {QStringLiteral("previewImage"), fileURLText(asset.thumbnailPath)},
        {QStringLiteral("representativeAssetID"), asset.assetID},
    };
}

QJsonObject AerialManifestWriter::categoryObject(const Asset& asset) {
    return QJsonObject{
        {QStringLiteral("id"), kCategoryID},
        {QStringLiteral("localizedNameKey"), QStringLiteral("Plindo")},
        {QStringLiteral("localizedDescriptionKey"), QStringLiteral("Plindo custom wallpaper")},
        {QStringLiteral("preferredOrder"), 999},
        {QStringLiteral("representativeAssetID"), asset.assetID},
        {QStringLiteral("previewImage"), fileURLText(asset.thumbnailPath)},
        {QStringLiteral("subcategories"), QJsonArray{subcategoryObject(asset)}},
    };
}

// The video goes under the same "url-4K-SDR-240FPS" key that videoPath reads back. The asset lists
// the fixed category ID, so the next inserted call recognises it and drops it.
QJsonObject AerialManifestWriter::assetObject(const Asset& asset) {
    return QJsonObject{
        {QStringLiteral("id"), asset.assetID},
        {QStringLiteral("localizedNameKey"), asset.name},
        {QStringLiteral("accessibilityLabel"), asset.name},
        {QStringLiteral("shotID"), QStringLiteral("PLINDO_CUSTOM")},
        {QStringLiteral("showInTopLevel"), true},
        {QStringLiteral("includeInShuffle"), true},
        {QStringLiteral("preferredOrder"), 0},
        {QStringLiteral("categories"), QJsonArray{kCategoryID}},
        {QStringLiteral("subcategories"), QJsonArray{kSubcategoryID}},
        {QStringLiteral("url-4K-SDR-240FPS"), fileURLText(asset.videoPath)},
        {QStringLiteral("previewImage"), fileURLText(asset.thumbnailPath)},
        {QStringLiteral("pointsOfInterest"),
         QJsonObject{{QStringLiteral("0"), QStringLiteral("PLINDO_0")}}},
    };
}

std::optional<QByteArray> AerialManifestWriter::inserted(const QByteArray& existing,
                                                         const Asset& asset) {
    // The fallback applies only to unreadable bytes. A readable object that lacks "categories" or
    // "assets" keeps its other members, and objectArray yields empty arrays for the missing ones.
    QJsonObject manifest = parseObject(existing).value_or(QJsonObject{
        {QStringLiteral("version"), 1},
        {QStringLiteral("categories"), QJsonArray{}},
        {QStringLiteral("assets"), QJsonArray{}},
    });

    QJsonArray categories = objectArray(manifest, QStringLiteral("categories"));
    QJsonArray assets = objectArray(manifest, QStringLiteral("assets"));

    const QJsonObject category = categoryObject(asset);
    bool replaced = false;
    // Only the first entry with Plindo's ID is replaced, and it keeps its position. Later entries
    // with that ID stay as they are, and with no match the new category goes at the end.
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QJsonValue id = categories.at(i).toObject().value(QStringLiteral("id"));
        if (id.isString() && id.toString() == kCategoryID) {
            categories.replace(i, category);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        categories.append(category);

    QJsonArray keptAssets;
    // Earlier assets filed under Plindo's category are dropped before the new one is appended, so
    // a previous asset from assetObject is replaced rather than accumulated.
    for (const QJsonValue& element : assets) {
        if (!stringArrayContains(element.toObject().value(QStringLiteral("categories")),
                                 kCategoryID))
            keptAssets.append(element);
    }
    keptAssets.append(assetObject(asset));

    manifest.insert(QStringLiteral("categories"), categories);
    manifest.insert(QStringLiteral("assets"), keptAssets);
    // QJsonObject keeps its keys sorted, so the indented form is the sorted-keys pretty print.
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

bool AerialManifestWriter::containsAsset(const QByteArray& manifest, const QString& assetID) {
    const std::optional<QJsonObject> object = parseObject(manifest);
    if (!object || !object->value(QStringLiteral("assets")).isArray())
        return false;
    bool found = false;
    for (const QJsonValue& element : object->value(QStringLiteral("assets")).toArray()) {
        // Any non-object element gives false even after a match, whereas videoPath skips such
        // elements.
        if (!element.isObject())
            return false;
        const QJsonValue id = element.toObject().value(QStringLiteral("id"));
        found =
            found || (id.isString() && id.toString().compare(assetID, Qt::CaseInsensitive) == 0);
    }
    return found;
}

std::optional<QString> AerialManifestWriter::videoPath(const QByteArray& manifest,
                                                       const QString& assetID) {
    const std::optional<QJsonObject> object = parseObject(manifest);
    if (!object)
        return std::nullopt;
    // toArray on a non-array gives an empty array, so a missing "assets" member ends in nothing.
    // Non-object elements become empty objects and fail the ID test.
    for (const QJsonValue& element : object->value(QStringLiteral("assets")).toArray()) {
        const QJsonObject asset = element.toObject();
        const QJsonValue id = asset.value(QStringLiteral("id"));
        if (!id.isString() || id.toString().compare(assetID, Qt::CaseInsensitive) != 0)
            continue;
        // StrictMode rejects malformed text, and a non-file URL fails isLocalFile. Either way the
        // loop moves on to a later asset with the same ID instead of stopping.
        const QUrl url(asset.value(QStringLiteral("url-4K-SDR-240FPS")).toString(),
                       QUrl::StrictMode);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return std::nullopt;
}

} // namespace plindo
