#pragma once

#include "live/RegisteredAerial.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QString>
#include <optional>

namespace plindo {

class AerialPlaces;

// Plindo's record of live-aerial registrations in the user defaults: the chosen video's path (as
// given) mapped to its asset ID, the source's size and modification time and the display name, so
// that an unchanged file is recognised again and a dropped copy can be rebuilt from its source.
// Nothing here reports a failure: a registry of another shape counts as empty. Threads: any; each
// read-modify-write cycle of the registry holds `lock_`.
class AerialRegistry {
public:
    static constexpr const char* registryKey = "PlindoLiveAerialRegistry";

    AerialRegistry(UserDefaults& defaults, const AerialPlaces& places)
        : defaults_(defaults), places_(places) {}

    // Records (or overwrites) the entry for `sourcePath` with the source's current size and time;
    // the name is `name`, else the source's file stem.
    void rememberRegistration(const QString& sourcePath, const QString& assetID,
                              const std::optional<QString>& name);
    // The registration of an unchanged source (same size, time less than a second apart) whose
    // installed copy is still on disk.
    std::optional<RegisteredAerial> registeredRegistration(const QString& sourcePath) const;
    // The display name of the first entry for the asset.
    std::optional<QString> registeredName(const QString& assetID) const;
    // A video the asset can be rebuilt from: its registered source while that exists, else its
    // download in the downloaded-aerials folder.
    std::optional<QString> recoverableSource(const QString& assetID) const;

private:
    std::optional<StringDictionary> read() const;
    // The first entry (in the dictionary's order) whose value begins with the asset ID and "|",
    // as its key and value.
    std::optional<std::pair<QString, QString>> firstEntry(const QString& assetID) const;

    UserDefaults& defaults_;
    const AerialPlaces& places_;
    mutable QMutex lock_;
};

} // namespace plindo
