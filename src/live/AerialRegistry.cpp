/*
 * Keeps the registry as one string dictionary under registryKey in the user defaults, mapping each
 * source path to the text AerialRegistryEntry encodes. The writer changes one key and writes the
 * dictionary back under lock_, and readers take a copy through read(). Lookups by asset ID scan
 * the values through firstEntry. Lookups by source path decode the value and check it against the
 * file on disk.
 */
#include "live/AerialRegistry.h"

#include "live/AerialPlaces.h"
#include "live/AerialRegistryEntry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <cmath>

namespace plindo {

namespace {

QString key() {
    return QString::fromLatin1(AerialRegistry::registryKey);
}

// Size and modification time of a file, with the registry's fallbacks when they can't be read.
std::pair<qint64, double> sourceAttributes(const QString& path) {
    const QFileInfo info(path);
    // A missing file is stored as size -1 and time -1.0. registeredRegistration never matches such
    // an entry, since it needs an existing file with a valid time.
    if (!info.exists())
        return {-1, -1.0};
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    const double seconds =
        modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : -1.0;
    return {info.size(), seconds};
}

} // namespace

void AerialRegistry::rememberRegistration(const QString& sourcePath, const QString& assetID,
                                          const std::optional<QString>& name) {
    const auto [size, time] = sourceAttributes(sourcePath);
    const AerialRegistryEntry entry{assetID, size, time,
                                    name.value_or(QFileInfo(sourcePath).completeBaseName())};
    // The file is examined before locking, so only the dictionary round trip holds lock_. This
    // keeps two registrations from each writing back a dictionary that lacks the other's entry.
    QMutexLocker lock(&lock_);
    StringDictionary registry = defaults_.dictionary(key()).value_or(StringDictionary{});
    registry.insert(sourcePath, entry.encoded());
    defaults_.setDictionary(key(), registry);
}

std::optional<RegisteredAerial>
AerialRegistry::registeredRegistration(const QString& sourcePath) const {
    if (!QFileInfo::exists(sourcePath))
        return std::nullopt;
    const std::optional<StringDictionary> registry = read();
    if (!registry || !registry->contains(sourcePath))
        return std::nullopt;
    const std::optional<AerialRegistryEntry> entry =
        AerialRegistryEntry::decode(registry->value(sourcePath));
    if (!entry)
        return std::nullopt;
    const QFileInfo info(sourcePath);
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    if (!info.exists() || info.size() != entry->size || !modified.isValid())
        return std::nullopt;
    const double seconds = double(modified.toMSecsSinceEpoch()) / 1000.0;
    // The negated test also rejects NaN. For example, a stored 1700000000.25 against a file time
    // of 1700000000.9 differs by 0.65 and matches; 1700000001.3 differs by 1.05 and does not.
    if (!(std::abs(seconds - entry->modificationTime) < 1.0))
        return std::nullopt;
    const QString video = places_.aerialVideo(entry->assetID);
    if (!QFileInfo::exists(video))
        return std::nullopt;
    return RegisteredAerial{entry->assetID, video, entry->name};
}

std::optional<QString> AerialRegistry::registeredName(const QString& assetID) const {
    const std::optional<std::pair<QString, QString>> entry = firstEntry(assetID);
    if (!entry)
        return std::nullopt;
    const QStringList pieces = AerialRegistryEntry::split(entry->second);
    // The value is split rather than decoded, so the name is found even when size or time would
    // not parse. An empty name leaves three pieces and gives nothing.
    if (pieces.size() != 4)
        return std::nullopt;
    return pieces[3];
}

std::optional<QString> AerialRegistry::recoverableSource(const QString& assetID) const {
    const std::optional<std::pair<QString, QString>> entry = firstEntry(assetID);
    if (entry && QFileInfo::exists(entry->first))
        return entry->first;
    const QString downloaded = places_.downloadedAerial(assetID);
    if (QFileInfo::exists(downloaded))
        return downloaded;
    return std::nullopt;
}

std::optional<StringDictionary> AerialRegistry::read() const {
    QMutexLocker lock(&lock_);
    return defaults_.dictionary(key());
}

std::optional<std::pair<QString, QString>>
AerialRegistry::firstEntry(const QString& assetID) const {
    const std::optional<StringDictionary> registry = read();
    if (!registry)
        return std::nullopt;
    // The "|" makes the ID match exact, so asset "AB" does not match a value starting "ABC|". The
    // comparison is case-sensitive.
    const QString prefix = assetID + QLatin1Char('|');
    for (auto it = registry->cbegin(); it != registry->cend(); ++it) {
        if (it.value().startsWith(prefix))
            return std::pair{it.key(), it.value()};
    }
    return std::nullopt;
}

} // namespace plindo
