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
// size. A size that one window shows is converted straight into that window's own buffer when it
// paints (`renderInto`), so no copy lies between decoder and screen; a size that several windows
// show is converted once, ahead of the frame's time off the main thread, and each window copies
// that image. Windows ask for their size while they show frames; a size nobody asks for costs
// nothing. Thread-safe: sizes, `current` and `renderInto` on the main thread, `prepare` and `show`
// on the player's.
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

    // Converts `picture` once for each size that several windows show now.
    Prepared prepare(FrameHandle picture);
    // `picture` at its own size, as a separate image (for observers).
    QImage atPictureSize(const Prepared& prepared);
    // Makes `prepared` the current frame; returns its serial (1 for the first, then counting up).
    quint64 show(Prepared prepared);
    // The current frame at `size`; converted now when it was not prepared at that size.
    Current current(QSize size);
    // Writes the current frame at `target`'s size into `target` (a window's buffer of 32-bit
    // pixels): copied from the shared image of that size, else converted straight into it. Gives
    // the frame's serial, 0 when there is no frame or the buffer does not fit.
    quint64 renderInto(QImage& target);
    // The current frame's serial (0: none yet), without converting anything.
    quint64 serial() const;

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
