#pragma once

#include "platform/Result.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace plindo {

class AerialRegistry;

// Re-encodes installed copies in the background into temporally scalable movies, one re-encode per
// asset ID at a time; the upgraded movie replaces the copy only once it is whole on disk. A failed
// re-encode is logged and leaves the copy as it was.
//
// Threads: made and destroyed on the main thread; `upgradeInBackgroundIfNeeded` may be called from
// any thread; re-encodes run on `pool_` at low priority; `upgraded` runs on the thread that made
// this object; `inFlight_` is guarded by `lock_`.
class AerialUpgrades {
public:
    // The re-encoder. The app passes `TemporalTranscoder`'s operations (`temporalTranscoder()`);
    // tests pass their own.
    struct Transcoder {
        // Writes `output` from `input`; stops and fails once `*cancel` becomes true.
        std::function<Result<void>(const QString& input, const QString& output,
                                   const std::atomic_bool* cancel)>
            transcode;
        std::function<bool(const QString& path)> hasTemporalScalability;
    };
    static Transcoder temporalTranscoder();

    // Told on the main thread that the copy of `assetID` at `aerialPath` was replaced by its
    // upgrade (the registry entry is already refreshed), before the ID may be upgraded again.
    using Upgraded = std::function<void(const QString& assetID, const QString& aerialPath)>;

    AerialUpgrades(Transcoder transcoder, AerialRegistry& registry, Upgraded upgraded);
    // Cancels the re-encodes and waits for them; an installed copy is never left half-replaced.
    ~AerialUpgrades();

    // Starts the re-encode of `aerialPath` from `sourcePath` unless one runs for the ID; it does
    // nothing once running when the copy is already temporally scalable.
    void upgradeInBackgroundIfNeeded(const QString& assetID, const QString& sourcePath,
                                     const QString& aerialPath);
    // Blocks until every re-encode has ended (tests, quit).
    void waitForUpgrades();
    // Stops every re-encode and waits for it.
    void cancelUpgrades();

private:
    void upgrade(const QString& assetID, const QString& sourcePath, const QString& aerialPath);
    void dropInFlight(const QString& assetID);

    Transcoder transcoder_;
    AerialRegistry& registry_;
    Upgraded upgraded_;
    // Lives on the making thread; a finish posted to it is dropped once this object is gone.
    QObject context_;

    QMutex lock_;
    QSet<QString> inFlight_; // guarded by lock_
    std::atomic_bool cancel_{false};
    QThreadPool pool_;
};

} // namespace plindo
