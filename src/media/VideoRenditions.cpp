/*
 * Keeps a counted list of the sizes windows show, the current frame with the images already
 * converted for some of those sizes, and a serial that grows with each shown frame. The player
 * thread calls `prepare` and then `show`. The main thread reads the frame through `current` or
 * `renderInto`, which convert on demand. `mutex_` guards the sizes, frame and serial, and
 * `scalerMutex_` guards the scaler and the counter; where both are held, `mutex_` is taken first.
 */
#include "media/VideoRenditions.h"

#include "media/FFmpeg.h"

#include <algorithm>
#include <cstring>

namespace plindo {

void VideoRenditions::addSize(QSize size) {
    std::lock_guard lock(mutex_);
    for (auto& [known, count] : sizes_) {
        if (known == size) {
            ++count;
            return;
        }
    }
    sizes_.emplace_back(size, 1);
}

void VideoRenditions::removeSize(QSize size) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(sizes_.begin(), sizes_.end(),
                           [&](const auto& entry) { return entry.first == size; });
    // A size is dropped only when its count reaches zero, and an unknown size is ignored. With two
    // windows at 1920x1080, the first call lowers the count to 1 and returns; the second erases
    // the size and its cached image.
    if (it == sizes_.end() || --it->second > 0)
        return;
    sizes_.erase(it);
    std::erase_if(current_.images, [&](const auto& image) { return image.first == size; });
    std::lock_guard scalerLock(scalerMutex_);
    scaler_.forget(size);
}

QImage VideoRenditions::convert(const AVFrame* picture, QSize size) {
    std::lock_guard lock(scalerMutex_);
    ++conversions_;
    return scaler_.scale(picture, size);
}

VideoRenditions::Prepared VideoRenditions::prepare(FrameHandle picture) {
    std::vector<QSize> wanted;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [size, windows] : sizes_) {
            // A size shown by one window is skipped here, because `renderInto` converts it
            // straight into that window's buffer.
            if (windows > 1)
                wanted.push_back(size);
        }
    }
    // The conversions run outside `mutex_`, so the main thread is not held while they take place;
    // `show` later drops sizes that went away in the meantime.
    Prepared prepared{std::move(picture), {}};
    for (QSize size : wanted)
        prepared.images.emplace_back(size, convert(prepared.picture.get(), size));
    return prepared;
}

QImage VideoRenditions::atPictureSize(const Prepared& prepared) {
    const AVFrame* picture = prepared.picture.get();
    if (!picture)
        return {};
    const QSize size(picture->width, picture->height);
    for (const auto& [known, image] : prepared.images) {
        if (known == size)
            return image;
    }
    // No prepared image matches the picture's own size, so it is converted now, which also counts
    // in `conversions_`.
    return convert(picture, size);
}

quint64 VideoRenditions::show(Prepared prepared) {
    // The frame that goes off screen is released outside the lock.
    Prepared previous;
    std::lock_guard lock(mutex_);
    // A size whose last window went away while the frame was prepared keeps nothing behind.
    std::erase_if(prepared.images, [&](const auto& image) {
        if (asked(image.first))
            return false;
        std::lock_guard scalerLock(scalerMutex_);
        scaler_.forget(image.first);
        return true;
    });
    previous = std::exchange(current_, std::move(prepared));
    // The serial is raised under the lock, so the first frame shown gets 1.
    return ++serial_;
}

VideoRenditions::Current VideoRenditions::current(QSize size) {
    std::lock_guard lock(mutex_);
    if (!current_.picture)
        return {};
    for (const auto& [known, image] : current_.images) {
        if (known == size)
            return {image, serial_};
    }
    QImage image = convert(current_.picture.get(), size);
    // The image is cached only while some window asks for this size; otherwise the scaler's state
    // for it is dropped so a one-off size leaves nothing behind.
    if (asked(size)) {
        current_.images.emplace_back(size, image);
    } else {
        std::lock_guard scalerLock(scalerMutex_);
        scaler_.forget(size);
    }
    return {image, serial_};
}

bool VideoRenditions::asked(QSize size) const {
    return std::any_of(sizes_.begin(), sizes_.end(),
                       [&](const auto& entry) { return entry.first == size; });
}

quint64 VideoRenditions::renderInto(QImage& target) {
    std::lock_guard lock(mutex_);
    // The row copy below assumes 4 bytes per pixel, so other depths are refused.
    if (!current_.picture || target.depth() != 32)
        return 0;
    for (const auto& [known, image] : current_.images) {
        if (known != target.size() || image.isNull())
            continue;
        const qsizetype rowBytes = qsizetype(image.width()) * 4;
        // The copy goes row by row rather than in one block, so each image's own row stride is
        // respected.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(target.scanLine(y), image.constScanLine(y), size_t(rowBytes));
        return serial_;
    }
    std::lock_guard scalerLock(scalerMutex_);
    ++conversions_;
    // No image of this size exists, so the frame is converted straight into `target`; a failed
    // conversion gives 0.
    return scaler_.scaleInto(current_.picture.get(), target) ? serial_ : 0;
}

quint64 VideoRenditions::serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

int VideoRenditions::conversions() const {
    std::lock_guard lock(scalerMutex_);
    return conversions_;
}

} // namespace plindo
