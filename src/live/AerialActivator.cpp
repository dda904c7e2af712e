/*
 * Switches the agent to an aerial in the two steps that `activateAerial` runs in order. The store
 * rewrite, done under `storeLock_`, reads the current store, asks `WallpaperStoreActivation` for
 * the new bytes and writes them atomically. The restart then clears cached frames and ends the
 * agent's processes so that they reread the store.
 */
#include "live/AerialActivator.h"

#include "live/AerialPlaces.h"
#include "live/AgentFiles.h"
#include "live/WallpaperStoreActivation.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace plindo {

namespace {

// The processes `restartWallpaperServices` ends, one killall run per name, in this order.
const QStringList agentProcessNames{
    QStringLiteral("Wallpaper"),
    QStringLiteral("WallpaperAgent"),
    QStringLiteral("WallpaperAerialsExtension"),
    QStringLiteral("WallpaperImageExtension"),
    QStringLiteral("WallpaperLegacyExtension"),
};

} // namespace

void AerialActivator::activateAerial(const QString& assetID) {
    writeStoreActivation(assetID);
    restartWallpaperServices();
}

void AerialActivator::writeStoreActivation(const QString& assetID) {
    const QString path = places_.storePath();
    QMutexLocker lock(&storeLock_);
    QFile file(path);
    QByteArray existing;
    // A store that can't be opened is read as empty bytes and is still handed on.
    if (file.open(QIODevice::ReadOnly))
        existing = file.readAll();
    const std::optional<QByteArray> store =
        WallpaperStoreActivation::activated(existing, assetID, clock_.now());
    // When no new store is returned, nothing is written and the file keeps its old contents.
    if (store)
        AgentFiles::writeAtomically(*store, path);
}

void AerialActivator::restartWallpaperServices() {
    const QDir cache(places_.aerialCacheFolder());
    // Without a readable cache folder the cache steps are skipped, but the processes are still
    // ended.
    if (cache.exists() && cache.isReadable()) {
        const QStringList names =
            cache.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (name.endsWith(QStringLiteral(".bmp")))
                QFile::remove(cache.filePath(name));
        }
        (void)AtomicFile::write(cache.filePath(QStringLiteral("cacheVersion.db")),
                                QByteArrayLiteral(R"({"version":0})"));
    }
    for (const QString& process : agentProcessNames)
        tools_.start(QStringLiteral("/usr/bin/killall"), {process});
}

} // namespace plindo
