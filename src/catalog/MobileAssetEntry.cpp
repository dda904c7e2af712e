/*
 * Turns the system's desktop-picture asset list, read as property-list variants, into entries
 * keyed by DesktopPictureID, each holding a download URL and an optional size. The root must be a
 * map with an "Assets" list. A single element of that list that is not a map empties the whole
 * catalog, while an asset lacking a field or carrying an unusable base URL is skipped on its own.
 */
#include "catalog/MobileAssetEntry.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace plindo {

QHash<QString, MobileAssetEntry>
MobileAssetEntry::catalogFromPropertyList(const QVariant& assetList) {
    QHash<QString, MobileAssetEntry> catalog;
    if (assetList.typeId() != QMetaType::QVariantMap)
        return catalog;
    const QVariant assets = assetList.toMap().value(QStringLiteral("Assets"));
    if (assets.typeId() != QMetaType::QVariantList)
        return catalog;
    const QVariantList list = assets.toList();
    // The whole list is checked before anything is read, so a malformed list yields nothing rather
    // than a partial catalog.
    for (const QVariant& value : list) {
        if (value.typeId() != QMetaType::QVariantMap)
            return {};
    }
    for (const QVariant& value : list) {
        const QVariantMap asset = value.toMap();
        const QVariant id = asset.value(QStringLiteral("DesktopPictureID"));
        const QVariant base = asset.value(QStringLiteral("__BaseURL"));
        const QVariant relative = asset.value(QStringLiteral("__RelativePath"));
        if (id.typeId() != QMetaType::QString || base.typeId() != QMetaType::QString ||
            relative.typeId() != QMetaType::QString)
            continue;
        QUrl baseURL(base.toString(), QUrl::StrictMode);
        if (!baseURL.isValid() || baseURL.isEmpty())
            continue;
        // Asset lists of some releases name plain http servers; the same address is asked for
        // over https, never in the clear.
        if (baseURL.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
            baseURL.setScheme(QStringLiteral("https"));
            if (baseURL.port() == 80)
                baseURL.setPort(-1);
        }
        QUrl remote = baseURL.resolved(QUrl(relative.toString()));
        if (!remote.isValid() || remote.isEmpty())
            remote = baseURL;
        MobileAssetEntry entry{remote, std::nullopt};
        const QVariant size = asset.value(QStringLiteral("_DownloadSize"));
        if (size.typeId() == QMetaType::LongLong || size.typeId() == QMetaType::Int)
            entry.size = size.toLongLong();
        else if (size.typeId() == QMetaType::Double) {
            // Only finite values below 9e18 in magnitude are cast, which stays inside qint64's
            // range of about 9.22e18; any fraction is truncated, and any other type leaves the
            // size unset.
            const double bytes = size.toDouble();
            if (std::isfinite(bytes) && std::abs(bytes) < 9.0e18)
                entry.size = static_cast<qint64>(bytes);
        }
        // A repeated DesktopPictureID replaces the earlier entry.
        catalog.insert(id.toString(), entry);
    }
    return catalog;
}

} // namespace plindo
