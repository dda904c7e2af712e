#pragma once

#include "live/RegisteredAerial.h"
#include "platform/Result.h"

#include <QString>
#include <optional>

namespace plindo {

class AerialActivator;
class AerialManifestFile;
class AerialPlaces;
class AerialRegistry;
class AerialThumbnails;
class AerialUpgrades;
class SystemInfo;

// The registration flow: turns a chosen video into an aerial the agent plays (a copy under an asset
// ID, its thumbnail, the manifest entry, the registry entry, the store selection and the agent's
// restart, then the background upgrade), reuses an unchanged earlier registration, and activates
// again, or rebuilds, one saved earlier. Every error comes before the manifest, the registry or the
// store is written. Threads: runs on whatever thread calls it and keeps no state of its own; the
// parts it uses guard theirs.
class AerialRegistration {
public:
    struct Parts {
        const AerialPlaces& places;
        const AerialThumbnails& thumbnails;
        AerialManifestFile& manifest;
        AerialRegistry& registry;
        AerialActivator& activator;
        AerialUpgrades& upgrades;
    };

    AerialRegistration(const SystemInfo& systemInfo, Parts parts)
        : systemInfo_(systemInfo), parts_(parts) {}

    // Whether the running system has the wallpaper agent's aerials (major version above 25).
    bool isSupported() const;
    // The path of the copy the agent will play.
    Result<QString> setLiveLockScreenNow(const QString& videoPath,
                                         const std::optional<QString>& name);
    // The path to keep using, or nothing when there is nothing to activate again.
    Result<std::optional<QString>> reactivateAerialNow(const QString& videoPath);
    // Puts an earlier registration back into the manifest and activates it; returns its copy.
    QString useExistingRegistration(const RegisteredAerial& registration);

private:
    const SystemInfo& systemInfo_;
    Parts parts_;
};

} // namespace plindo
