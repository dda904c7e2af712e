/*
 * Runs the registration flow by calling the parts it holds in order: places for paths, the
 * registry to recognise an earlier source, the manifest file, thumbnails, the activator and
 * upgrades. setLiveLockScreenNow takes one of three routes: a video already in the agent's folder,
 * an Apple aerial elsewhere, or any other video, which is copied under a fresh ID.
 * reactivateAerialNow either re-adds and activates a copy still on disk or rebuilds it by calling
 * setLiveLockScreenNow on the source. Folder creation, probing and copying all come before the
 * manifest and registry writes.
 */
#include "live/AerialRegistration.h"

#include "live/AerialActivator.h"
#include "live/AerialManifestFile.h"
#include "live/AerialPlaces.h"
#include "live/AerialRegistry.h"
#include "live/AerialThumbnails.h"
#include "live/AerialUpgrades.h"
#include "live/LiveWallpaperError.h"
#include "live/VideoProbe.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plindo {

namespace {

QString fileStem(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(path);
}

Result<void> makeFolder(const QString& path) {
    if (QDir().mkpath(path))
        return {};
    return Error::platform(QStringLiteral("The folder “%1” couldn’t be created.").arg(path));
}

Result<void> copyFile(const QString& from, const QString& to) {
    QFile source(from);
    // QFile::copy writes through a temporary file in the target folder, so a failed copy leaves
    // nothing at `to`.
    if (source.copy(to))
        return {};
    return Error::platform(
        QStringLiteral("“%1” couldn’t be copied to “%2”: %3").arg(from, to, source.errorString()));
}

} // namespace

bool AerialRegistration::isSupported() const {
    return systemInfo_.operatingSystemVersion().majorVersion > 25;
}

Result<QString> AerialRegistration::setLiveLockScreenNow(const QString& videoPath,
                                                         const std::optional<QString>& name) {
    const AerialPlaces& places = parts_.places;
    if (!isSupported())
        return Error::of(LiveWallpaperError::requiresTahoe);
    if (videoPath.isEmpty() || !fileExists(videoPath))
        return Error::of(LiveWallpaperError::fileMissing);
    // Both folders are made up front, so later copies and thumbnails never meet a missing folder.
    for (const QString& folder : {places.aerialVideoFolder(), places.aerialThumbnailFolder()}) {
        if (Result<void> made = makeFolder(folder); !made)
            return made.error();
    }

    if (const std::optional<QString> inFolder = places.systemAerialURL(videoPath)) {
        parts_.activator.activateAerial(fileStem(*inFolder));
        return *inFolder;
    }

    // An Apple aerial keeps the UUID its file is named by, or gets a fresh one. It is copied only
    // once; an existing target is reused as is.
    if (places.isAppleAerial(videoPath)) {
        const QString assetID = AerialPlaces::aerialAssetID(videoPath);
        const QString target = places.aerialVideo(assetID);
        if (!fileExists(target)) {
            if (Result<void> copied = copyFile(videoPath, target); !copied)
                return copied.error();
        }
        parts_.activator.activateAerial(assetID);
        return target;
    }

    // The fresh ID and its paths are computed before the registry check. When an earlier
    // registration is reused, they go unused and the earlier asset ID is kept.
    const QString assetID = AerialPlaces::freshAssetID();
    const QString copy = places.aerialVideo(assetID);
    const QString thumbnail = places.aerialThumbnail(assetID);

    // A registration comes back only for an unchanged source whose copy still exists, so this
    // route returns the old copy without copying again.
    if (const std::optional<RegisteredAerial> registration =
            parts_.registry.registeredRegistration(videoPath)) {
        const QString aerial = useExistingRegistration(*registration);
        parts_.upgrades.upgradeInBackgroundIfNeeded(registration->assetID, videoPath, aerial);
        return aerial;
    }

    if (!VideoProbe::isPlayable(videoPath))
        return Error::of(LiveWallpaperError::unplayable);
    // Copying comes before the thumbnail, manifest and registry steps, so a video that can't be
    // copied stops here with nothing recorded.
    if (Result<void> copied = copyFile(videoPath, copy); !copied)
        return copied.error();
    AerialThumbnails::generateThumbnail(videoPath, thumbnail);
    parts_.manifest.insertIntoManifest(assetID, copy, thumbnail, name);
    parts_.registry.rememberRegistration(videoPath, assetID, name);
    parts_.activator.activateAerial(assetID);
    parts_.upgrades.upgradeInBackgroundIfNeeded(assetID, videoPath, copy);
    return copy;
}

Result<std::optional<QString>> AerialRegistration::reactivateAerialNow(const QString& videoPath) {
    if (!isSupported())
        return std::optional<QString>();
    const std::optional<QString> aerial = parts_.places.systemAerialURL(videoPath);
    if (!aerial)
        return std::optional<QString>();
    // Only a UUID stem is treated as an asset ID. Any other file gives nothing rather than an
    // error.
    const QString assetID = fileStem(*aerial);
    if (!AerialPlaces::isUuid(assetID))
        return std::optional<QString>();

    if (fileExists(*aerial)) {
        if (const std::optional<QString> source = parts_.registry.recoverableSource(assetID))
            parts_.upgrades.upgradeInBackgroundIfNeeded(assetID, *source, *aerial);
        // The copy can survive while its manifest entry is gone. The entry is then re-added under
        // the registered name, or none, before activation.
        if (!parts_.manifest.manifestContainsAsset(assetID)) {
            if (Result<void> made = makeFolder(parts_.places.aerialThumbnailFolder()); !made)
                return made.error();
            parts_.manifest.insertIntoManifest(assetID, *aerial,
                                               parts_.thumbnails.thumbnailFor(assetID, *aerial),
                                               parts_.registry.registeredName(assetID));
        }
        parts_.activator.activateAerial(assetID);
        return std::optional<QString>(*aerial);
    }

    const std::optional<QString> source = parts_.registry.recoverableSource(assetID);
    if (!source)
        return std::optional<QString>();
    // No name is passed, so a fresh registration is named after the source's file stem. The
    // returned path is whichever route setLiveLockScreenNow took.
    Result<QString> registered = setLiveLockScreenNow(*source, std::nullopt);
    if (!registered)
        return registered.error();
    return std::optional<QString>(registered.value());
}

// registration.videoPath is the installed copy, not the source. The manifest entry is rewritten on
// every reuse, with the thumbnail from thumbnailFor.
QString AerialRegistration::useExistingRegistration(const RegisteredAerial& registration) {
    parts_.manifest.insertIntoManifest(
        registration.assetID, registration.videoPath,
        parts_.thumbnails.thumbnailFor(registration.assetID, registration.videoPath),
        registration.name);
    parts_.activator.activateAerial(registration.assetID);
    return registration.videoPath;
}

} // namespace plindo
