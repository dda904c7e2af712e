#pragma once

#include "media/CoverFrameScaler.h"
#include "media/FFmpegHandles.h"

#include <QImage>
#include <QSize>
#include <mutex>
#include <utility>
#include <vector>

namespace plindo {

// A video's current frame in every pixel size some window shows it at: one conversion per distinct
// size, shared by every window of that size, made ahead of the frame's time off the main thread.
// Windows ask for their size while they show frames; a size nobody asks for costs nothing.
// Thread-safe: sizes and `current` on the main thread, `prepare` and `show` on the player's.
class VideoRenditions {
public:
    // A decoded picture with its images in the sizes asked for when it was prepared.
    struct Prepared {
        FrameHandle picture;
        std::vector<std::pair<QSize, QImage>> images;
    };
    // The current frame at one size, and the number it was shown under (0: none yet).
    struct Current {
        QImage image;
        quint64 serial = 0;
    };

    // A window starts or stops showing frames at `size` (counted: two windows may share a size).
    void addSize(QSize size);
    void removeSize(QSize size);

    // Converts `picture` once for each size asked for now.
    Prepared prepare(FrameHandle picture);
    // `picture` at its own size, as a separate image (for observers).
    QImage atPictureSize(const Prepared& prepared);
    // Makes `prepared` the current frame; returns its serial (1 for the first, then counting up).
    quint64 show(Prepared prepared);
    // The current frame at `size`; converted now when that size was asked for after it was
    // prepared (a window that starts showing frames shows the current one at once).
    Current current(QSize size);

    // Conversions so far, for tests.
    int conversions() const;

private:
    QImage convert(const AVFrame* picture, QSize size);
    bool asked(QSize size) const; // under `mutex_`

    mutable std::mutex mutex_;
    std::vector<std::pair<QSize, int>> sizes_; // size, windows showing it
    Prepared current_;
    quint64 serial_ = 0;

    mutable std::mutex scalerMutex_; // taken after `mutex_` when both are held
    CoverFrameScaler scaler_;
    int conversions_ = 0;
};

} // namespace plindo
