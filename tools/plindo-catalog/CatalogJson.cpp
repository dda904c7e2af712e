/*
 * Converts catalog entries to JSON objects, and a listing to an array of them. Absent optional
 * URLs and a missing download are written as explicit nulls, so every object carries the same
 * keys.
 */
#include "CatalogJson.h"

namespace {

// An absent URL becomes JSON null; a present one its string form.
QJsonValue urlValue(const std::optional<QUrl>& url) {
    return url ? QJsonValue(url->toString()) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject catalogItemJson(const plindo::SystemWallpaperItem& item) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), item.id);
    object.insert(QStringLiteral("name"), item.name);
    object.insert(QStringLiteral("kind"), plindo::SystemWallpaperItem::rawValue(item.kind));
    object.insert(QStringLiteral("collection"), item.collection.rawValue());
    object.insert(QStringLiteral("thumbnailURL"), urlValue(item.thumbnailURL));
    object.insert(QStringLiteral("localContentURL"), urlValue(item.localContentURL));
    if (item.download) {
        QJsonObject download;
        download.insert(QStringLiteral("remoteURL"), item.download->remoteURL.toString());
        download.insert(QStringLiteral("isZip"), item.download->isZip);
        // JSON numbers are doubles, so the size is converted; a missing size is null.
        download.insert(QStringLiteral("expectedSize"),
                        item.download->expectedSize
                            ? QJsonValue(static_cast<double>(*item.download->expectedSize))
                            : QJsonValue(QJsonValue::Null));
        object.insert(QStringLiteral("download"), download);
    } else {
        object.insert(QStringLiteral("download"), QJsonValue(QJsonValue::Null));
    }
    // isDownloaded is computed from the item at the time of writing, not read from a stored field.
    object.insert(QStringLiteral("isDownloaded"), item.isDownloaded());
    return object;
}

QJsonArray catalogListingJson(const QList<plindo::SystemWallpaperItem>& items) {
    QJsonArray array;
    for (const auto& item : items)
        array.append(catalogItemJson(item));
    return array;
}
