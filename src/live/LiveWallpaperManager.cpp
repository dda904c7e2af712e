/*
 * Implements the live lock screen by running the blocking registration flow on the global thread
 * pool and handing back file URLs. It also reacts to finished background upgrades. The members are
 * built in declaration order, so `places_`, `registry_` and `activator_` exist before `upgrades_`
 * and `registration_`, which take them by reference. The upgrade callback captures `this` and runs
 * on the main thread.
 */
#include "live/LiveWallpaperManager.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace plindo {

LiveWallpaperManager::LiveWallpaperManager(const Platform& platform, const AerialFolders& folders,
                                           Transcoder transcoder)
    : places_(*platform.paths, folders), registry_(*platform.defaults, places_),
      activator_(*platform.clock, *platform.tools, places_),
      upgrades_(std::move(transcoder), registry_,
                [this](const QString& assetID, const QString& aerialPath) {
                    upgraded(assetID, aerialPath);
                }),
      registration_(*platform.systemInfo,
                    {places_, thumbnails_, manifest_, registry_, activator_, upgrades_}) {}

QCoro::Task<Result<QUrl>> LiveWallpaperManager::setLiveLockScreen(QUrl videoURL,
                                                                  std::optional<QString> name) {
    // The future is made outside the co_await expression: g++ 12 destroys temporaries inside one
    // twice, which would release the captured strings once too often.
    QFuture<Result<QString>> work = QtConcurrent::run(
        [this, path = videoURL.toLocalFile(), name] { return setLiveLockScreenNow(path, name); });
    // The coroutine suspends here while the flow runs off the main thread; an error passes through
    // unchanged.
    Result<QString> result = co_await work;
    if (!result)
        co_return result.error();
    co_return QUrl::fromLocalFile(result.value());
}

QCoro::Task<Result<std::optional<QUrl>>> LiveWallpaperManager::reactivateAerial(QUrl url) {
    // The URL becomes a local path before crossing threads, as in `setLiveLockScreen`.
    QFuture<Result<std::optional<QString>>> work =
        QtConcurrent::run([this, path = url.toLocalFile()] { return reactivateAerialNow(path); });
    Result<std::optional<QString>> result = co_await work;
    if (!result)
        co_return result.error();
    // An empty optional means there was nothing to re-activate, and it stays a non-error result.
    if (!result.value())
        co_return std::optional<QUrl>();
    co_return std::optional<QUrl>(QUrl::fromLocalFile(*result.value()));
}

void LiveWallpaperManager::upgraded(const QString& assetID, const QString& aerialPath) {
    // Without a switcher, or while it is paused, an upgrade changes nothing that is active.
    if (switcher_ == nullptr || switcher_->isPaused())
        return;
    const std::optional<QUrl> saved = switcher_->savedLoginVideoURL();
    // Both paths are normalised before comparing, so "/a/b/../c.mov" matches "/a/c.mov". Only the
    // aerial that is still the saved lock-screen choice is activated again.
    if (saved && QDir::cleanPath(saved->toLocalFile()) == QDir::cleanPath(aerialPath)) {
        activator_.activateAerial(assetID);
        switcher_->scheduleCatchUpSweeps();
    }
}

} // namespace plindo
