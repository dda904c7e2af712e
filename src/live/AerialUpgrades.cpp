/*
 * Runs background re-encodes of installed aerials into temporally scalable movies on a
 * low-priority private pool. `upgradeInBackgroundIfNeeded` claims the asset ID in `inFlight_`
 * under `lock_`, then queues `upgrade`. That re-encodes into a temporary sibling, commits it over
 * the copy, refreshes the registry entry, and posts the `upgraded` callback to `context_`'s
 * thread. The ID is released only after that callback, or at once on skip or failure. `cancel_` is
 * shared with the running transcoder and is never reset here, so once cancelled, later upgrades
 * return at their first check.
 */
#include "live/AerialUpgrades.h"

#include "live/AerialRegistry.h"
#include "live/TemporalTranscoder.h"
#include "platform/AtomicFile.h"

#include <QDebug>
#include <QMutexLocker>

namespace plindo {

AerialUpgrades::Transcoder AerialUpgrades::temporalTranscoder() {
    return Transcoder{
        [](const QString& input, const QString& output, const std::atomic_bool* cancel) {
            // Passes empty options; the cancel pointer lets a running transcode notice
            // `cancelUpgrades`.
            return TemporalTranscoder::transcode(input, output, {}, cancel);
        },
        [](const QString& path) { return TemporalTranscoder::hasTemporalScalability(path); },
    };
}

AerialUpgrades::AerialUpgrades(Transcoder transcoder, AerialRegistry& registry, Upgraded upgraded)
    : transcoder_(std::move(transcoder)), registry_(registry), upgraded_(std::move(upgraded)) {
    // Low priority keeps long re-encodes from competing with the rest of the app for CPU.
    pool_.setThreadPriority(QThread::LowPriority);
}

AerialUpgrades::~AerialUpgrades() {
    // Waiting here keeps pool tasks from touching members after they are destroyed.
    cancelUpgrades();
}

void AerialUpgrades::cancelUpgrades() {
    cancel_ = true;
    pool_.waitForDone();
}

void AerialUpgrades::waitForUpgrades() {
    pool_.waitForDone();
}

void AerialUpgrades::upgradeInBackgroundIfNeeded(const QString& assetID, const QString& sourcePath,
                                                 const QString& aerialPath) {
    {
        // The check and the insert happen under one lock, so two concurrent calls for the same ID
        // start only one re-encode.
        QMutexLocker lock(&lock_);
        if (inFlight_.contains(assetID))
            return;
        inFlight_.insert(assetID);
    }
    pool_.start(
        [this, assetID, sourcePath, aerialPath] { upgrade(assetID, sourcePath, aerialPath); });
}

void AerialUpgrades::upgrade(const QString& assetID, const QString& sourcePath,
                             const QString& aerialPath) {
    // Already-scalable copies and cancelled work release the ID at once, so a later call may try
    // again.
    if (cancel_ || transcoder_.hasTemporalScalability(aerialPath)) {
        dropInFlight(assetID);
        return;
    }
    // The upgraded movie replaces the active one only once it is whole and on disk.
    AtomicFile::Temporary output(aerialPath);
    // Each step runs only when the one before succeeded; the first failure carries through to the
    // check below.
    Result<void> outcome = output.open();
    if (outcome)
        outcome = transcoder_.transcode(sourcePath, output.fileName(), &cancel_);
    if (outcome)
        outcome = output.commit();
    if (!outcome) {
        // Discarding removes the temporary, so the active copy stays untouched.
        output.discard();
        // A cancelled transcode fails by design, so it is not logged as a warning.
        if (!cancel_)
            qWarning().noquote() << QStringLiteral("Plindo: background transcode of ") +
                                        sourcePath + QStringLiteral(" for aerial ") + assetID +
                                        QStringLiteral(" failed; the untranscoded copy stays "
                                                       "active and may pause after the first "
                                                       "unlock: ") +
                                        outcome.error().localizedDescription();
        dropInFlight(assetID);
        return;
    }
    // The source is registered again under its current name, so the entry matches the replaced
    // copy before anyone is told.
    registry_.rememberRegistration(sourcePath, assetID, registry_.registeredName(assetID));
    // Queued to `context_`, so the callback runs on the thread that made this object. The ID is
    // dropped only after the callback, which keeps a new upgrade of the same ID from overlapping
    // it.
    QMetaObject::invokeMethod(
        &context_,
        [this, assetID, aerialPath] {
            if (upgraded_)
                upgraded_(assetID, aerialPath);
            dropInFlight(assetID);
        },
        Qt::QueuedConnection);
}

void AerialUpgrades::dropInFlight(const QString& assetID) {
    QMutexLocker lock(&lock_);
    inFlight_.remove(assetID);
}

} // namespace plindo
