/*
 * Reads and sets the wallpaper of every Plasma desktop containment by evaluating PlasmaScript
 * scripts in plasmashell, and keeps in shown_ what it last set. The latest list read is cached
 * against the modification time of path(); setAllLocked refreshes it, and snapshot and restore
 * drop it. Every public method takes the mutex, and the Locked helpers expect it held.
 * outsideChoice and showOnNewDesktops compare the containments against shown_, and a snapshot
 * carries shown_ so restore can put it back.
 */
#include "platform/plasma/PlasmaDesktops.h"

#include "platform/plasma/PlasmaScript.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

namespace plindo::desktop {

namespace {

QDateTime modifiedAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

PlasmaDesktops::PlasmaDesktops(const PlasmaShell& shell, QString configHome)
    : shell_(shell), configHome_(std::move(configHome)) {}

Result<QList<PlasmaWallpaper>> PlasmaDesktops::currentLocked() const {
    const QDateTime modified = modifiedAt(path());
    if (cached_ && cachedAt_ == modified)
        return *cached_;
    const Result<QString> printed = shell_.evaluate(PlasmaScript::readDesktops());
    if (!printed)
        return printed.error();
    Result<QList<PlasmaWallpaper>> wallpapers = PlasmaScript::parseDesktops(printed.value());
    // A parse failure is returned but never cached, so the next call evaluates the script again.
    if (wallpapers) {
        cached_ = wallpapers.value();
        cachedAt_ = modified;
    }
    return wallpapers;
}

Result<QList<PlasmaWallpaper>> PlasmaDesktops::current() const {
    QMutexLocker lock(&mutex_);
    return currentLocked();
}

std::optional<PlasmaWallpaper> PlasmaDesktops::shown() const {
    QMutexLocker lock(&mutex_);
    return shown_;
}

Result<void> PlasmaDesktops::show(const PlasmaWallpaper& wallpaper) {
    QMutexLocker lock(&mutex_);
    const Result<QList<PlasmaWallpaper>> now = currentLocked();
    // An empty list never counts as already showing, and a failed read also goes on to run the
    // script.
    if (now && !now->isEmpty() &&
        std::all_of(now->cbegin(), now->cend(),
                    [&](const PlasmaWallpaper& each) { return each == wallpaper; })) {
        shown_ = wallpaper;
        return Result<void>::success();
    }
    return setAllLocked(wallpaper, now);
}

Result<void> PlasmaDesktops::showOnNewDesktops() {
    QMutexLocker lock(&mutex_);
    if (!shown_)
        return Result<void>::success();
    const Result<QList<PlasmaWallpaper>> now = currentLocked();
    if (!now)
        return now.error();
    // A containment on the image plugin with no image is taken as one Plasma made with its
    // default; when there is none, nothing runs.
    if (std::none_of(now->cbegin(), now->cend(), [](const PlasmaWallpaper& each) {
            return each.plugin == PlasmaWallpaper::imagePlugin && each.image.isEmpty();
        }))
        return Result<void>::success();
    // Sets every containment, not only the new ones, to the last shown choice.
    return setAllLocked(*shown_, now);
}

Result<void> PlasmaDesktops::setAllLocked(const PlasmaWallpaper& wallpaper,
                                          const Result<QList<PlasmaWallpaper>>& now) {
    const Result<QString> done = shell_.evaluate(PlasmaScript::setDesktops(wallpaper));
    if (!done)
        return done.error();
    shown_ = wallpaper;
    // Until plasmashell saves its file, what it shows is what was just set.
    if (now) {
        // One copy per containment read before: for example, three containments give three entries
        // equal to wallpaper.
        QList<PlasmaWallpaper> all(now->size(), wallpaper);
        cached_ = all;
        // Stamped with the time the file has now, so a later save by plasmashell changes that time
        // and forces a real read.
        cachedAt_ = modifiedAt(path());
    } else {
        cached_.reset();
    }
    return Result<void>::success();
}

Result<PlasmaDesktops::Snapshot> PlasmaDesktops::snapshot() const {
    QMutexLocker lock(&mutex_);
    // Read afresh: this read is also the check that plasmashell runs Plindo's scripts now.
    cached_.reset();
    const Result<QList<PlasmaWallpaper>> now = currentLocked();
    if (!now)
        return now.error();
    return Snapshot{now.value(), shown_};
}

Result<void> PlasmaDesktops::restore(const Snapshot& before) {
    QMutexLocker lock(&mutex_);
    // The containments are about to change, so the cached list is dropped; shown_ goes back only
    // once the script succeeds.
    cached_.reset();
    const Result<QString> done = shell_.evaluate(PlasmaScript::restoreDesktops(before.each));
    if (!done)
        return done.error();
    shown_ = before.shown;
    return Result<void>::success();
}

std::optional<QUrl> PlasmaDesktops::outsideChoice() const {
    QMutexLocker lock(&mutex_);
    // Nothing is reported before any show, and a failed read also gives nothing.
    if (!shown_)
        return std::nullopt;
    const Result<QList<PlasmaWallpaper>> now = currentLocked();
    if (!now)
        return std::nullopt;
    // The first containment that differs from shown_ decides the result, whatever the ones after
    // it show.
    for (const PlasmaWallpaper& each : now.value())
        if (each != *shown_)
            return each.shownFile();
    return std::nullopt;
}

} // namespace plindo::desktop
