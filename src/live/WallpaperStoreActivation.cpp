/*
 * Builds, writes back and reads activation entries in a property-list store. `activated`
 * serializes the asset's configuration and parses the old store. `activate` then puts one shared
 * entry on the top-level keys and on every existing display and space entry, and serializes the
 * result. That result is checked by reading it back with `activeAssetID`; when the check fails,
 * the store is rebuilt from an empty dictionary.
 */
#include "live/WallpaperStoreActivation.h"

#include "formats/PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

namespace plindo {

namespace {

bool isMap(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap;
}

// The member `key` of `value` when `value` is a dictionary, else an invalid value.
QVariant member(const QVariant& value, const QString& key) {
    return isMap(value) ? value.toMap().value(key) : QVariant();
}

// This is the shape `activeAssetID` reads: Type "linked", and under Linked.Content.Choices a
// single aerials choice with an empty Files list and the serialized configuration as data; LastSet
// and LastUse both take `now`.
QVariantMap activationEntry(const QByteArray& configuration, const QDateTime& now) {
    const QVariantMap choice{
        {QStringLiteral("Provider"),
         QString::fromLatin1(WallpaperStoreActivation::aerialsProvider)},
        {QStringLiteral("Files"), QVariantList()},
        {QStringLiteral("Configuration"), configuration},
    };
    const QVariantMap linked{
        {QStringLiteral("Content"), QVariantMap{{QStringLiteral("Choices"), QVariantList{choice}}}},
        {QStringLiteral("LastSet"), now},
        {QStringLiteral("LastUse"), now},
    };
    return {{QStringLiteral("Type"), QStringLiteral("linked")}, {QStringLiteral("Linked"), linked}};
}

// Sets every existing key of `dictionary` to `entry` when it is a dictionary; no key is added.
void replaceEveryValue(QVariant& dictionary, const QVariantMap& entry) {
    if (!isMap(dictionary))
        return;
    // `toMap` returns a copy, so the map is edited and then assigned back.
    QVariantMap map = dictionary.toMap();
    for (QVariant& value : map)
        value = entry;
    dictionary = map;
}

std::optional<QByteArray> activate(QVariantMap root, const QByteArray& config,
                                   const QDateTime& now) {
    const QVariantMap entry = activationEntry(config, now);
    // These two keys are inserted even when absent; displays and spaces only have their existing
    // entries replaced.
    root.insert(QStringLiteral("SystemDefault"), entry);
    root.insert(QStringLiteral("AllSpacesAndDisplays"), entry);
    if (auto displays = root.find(QStringLiteral("Displays")); displays != root.end())
        replaceEveryValue(*displays, entry);
    // A space's Default is replaced only when present, non-dictionary spaces are skipped, and each
    // edited copy goes back into `map`, then `map` into the root.
    if (auto spaces = root.find(QStringLiteral("Spaces")); spaces != root.end() && isMap(*spaces)) {
        QVariantMap map = spaces->toMap();
        for (QVariant& value : map) {
            if (!isMap(value))
                continue;
            QVariantMap space = value.toMap();
            if (space.contains(QStringLiteral("Default")))
                space.insert(QStringLiteral("Default"), entry);
            if (auto spaceDisplays = space.find(QStringLiteral("Displays"));
                spaceDisplays != space.end())
                replaceEveryValue(*spaceDisplays, entry);
            value = space;
        }
        *spaces = map;
    }
    return PropertyList::toBinary(root);
}

} // namespace

std::optional<QByteArray> WallpaperStoreActivation::configuration(const QString& assetID) {
    return PropertyList::toBinary(QVariantMap{{QStringLiteral("assetID"), assetID}});
}

std::optional<QByteArray> WallpaperStoreActivation::activated(const QByteArray& existingStore,
                                                              const QString& assetID,
                                                              const QDateTime& now) {
    // Without a serialized configuration no entry can be built, so nothing is returned.
    const std::optional<QByteArray> config = configuration(assetID);
    if (!config)
        return std::nullopt;
    // An unreadable or non-dictionary store counts as an empty one.
    const std::optional<QVariant> store = PropertyList::parse(existingStore);
    std::optional<QByteArray> written =
        activate(store && isMap(*store) ? store->toMap() : QVariantMap(), *config, now);
    // A store whose other contents cannot be written back (nested too deep to write) is replaced
    // rather than left without the activation.
    if (written && activeAssetID(*written) == assetID)
        return written;
    // The fallback keeps only the activation; if this serialization fails too, nothing is
    // returned.
    return activate(QVariantMap(), *config, now);
}

std::optional<QString> WallpaperStoreActivation::activeAssetID(const QByteArray& store) {
    const std::optional<QVariant> root = PropertyList::parse(store);
    if (!root || !isMap(*root))
        return std::nullopt;
    // `member` gives an invalid value for a missing key or a non-dictionary, so the chain needs no
    // checks between steps.
    const QVariant choices =
        member(member(member(*root, QStringLiteral("SystemDefault")), QStringLiteral("Linked")),
               QStringLiteral("Content"));
    const QVariant list = member(choices, QStringLiteral("Choices"));
    // Only the first choice counts; an empty or non-list Choices gives nothing.
    if (list.typeId() != QMetaType::QVariantList || list.toList().isEmpty())
        return std::nullopt;
    const QVariant choice = list.toList().first();
    const QVariant provider = member(choice, QStringLiteral("Provider"));
    const QVariant configuration = member(choice, QStringLiteral("Configuration"));
    if (provider.typeId() != QMetaType::QString ||
        configuration.typeId() != QMetaType::QByteArray ||
        provider.toString() != QLatin1String(aerialsProvider))
        return std::nullopt;
    // The configuration is itself a property list; unparseable data or a non-string assetID gives
    // nothing.
    const std::optional<QVariant> config = PropertyList::parse(configuration.toByteArray());
    const QVariant assetID = config ? member(*config, QStringLiteral("assetID")) : QVariant();
    if (assetID.typeId() != QMetaType::QString)
        return std::nullopt;
    return assetID.toString();
}

} // namespace plindo
