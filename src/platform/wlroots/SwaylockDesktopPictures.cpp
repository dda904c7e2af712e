/*
 * Keeps swaylock's config as the one picture for every display, and remembers in `written_` the
 * URL of Plindo's last successful set. Reads compare the config's picture with that URL to tell
 * Plindo's own setting from someone else's edit.
 */
#include "platform/wlroots/SwaylockDesktopPictures.h"

namespace plindo::wlroots {

SwaylockDesktopPictures::SwaylockDesktopPictures(SwaylockConfig config, QObject* parent)
    : SessionDesktopPictures(parent), config_(std::move(config)), watcher_(config_.path()) {
    connect(&watcher_, &desktop::ConfigFileWatcher::changed, this,
            &SessionDesktopPictures::changed);
}

std::optional<QUrl> SwaylockDesktopPictures::current() const {
    // A failed read and a config without a picture both come back as no URL.
    const Result<std::optional<QString>> image = config_.image();
    if (!image || !image.value())
        return std::nullopt;
    return QUrl::fromLocalFile(*image.value());
}

std::optional<QUrl> SwaylockDesktopPictures::desktopImageUrl(const Display&) const {
    const std::optional<QUrl> now = current();
    QMutexLocker lock(&mutex_);
    // While the config holds a picture other than the one Plindo wrote, reads keep reporting
    // Plindo's. Before any set, or with no picture in the config, the config's own state is
    // reported.
    if (now && written_ && *now != *written_)
        return written_;
    return now;
}

std::optional<QUrl> SwaylockDesktopPictures::outsideLockChoice() const {
    const std::optional<QUrl> now = current();
    QMutexLocker lock(&mutex_);
    if (!now || !written_ || *now == *written_)
        return std::nullopt;
    return now;
}

Result<void> SwaylockDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display&,
                                                         const DesktopImageOptions&) {
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    const QUrl wanted = QUrl::fromLocalFile(file.value());
    // The write is skipped only while the config still holds Plindo's last picture; if someone
    // changed it meanwhile, the same set writes it again.
    QMutexLocker lock(&mutex_);
    // Every display shares the one line: a set for each display in turn writes it once.
    if (written_ == wanted && current() == wanted)
        return Result<void>::success();
    // A failing write leaves `written_` as it was, so the next set tries again.
    if (Result<void> set = config_.setImage(file.value()); !set)
        return set;
    written_ = wanted;
    return Result<void>::success();
}

} // namespace plindo::wlroots
