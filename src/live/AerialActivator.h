#pragma once

#include <QMutex>
#include <QString>

namespace plindo {

class AerialPlaces;
class Clock;
class ToolRunner;

// Makes the agent play an aerial: selects it everywhere in the agent's store, clears the agent's
// aerial cache and ends the agent's processes so that they start again and read the new state.
// Never fails toward its caller. Threads: any; each read-modify-write of the store holds
// `storeLock_`, the restart takes no lock.
class AerialActivator {
public:
    AerialActivator(const Clock& clock, ToolRunner& tools, const AerialPlaces& places)
        : clock_(clock), tools_(tools), places_(places) {}

    // `writeStoreActivation`, then `restartWallpaperServices`.
    void activateAerial(const QString& assetID);
    // Rewrites the store so that the aerial is the choice everywhere, keeping everything else.
    void writeStoreActivation(const QString& assetID);
    // Deletes the cache's ".bmp" files, resets its version file, then runs "/usr/bin/killall" for
    // each of the agent's processes in order, without waiting.
    void restartWallpaperServices();

private:
    const Clock& clock_;
    ToolRunner& tools_;
    const AerialPlaces& places_;
    QMutex storeLock_;
};

} // namespace plindo
