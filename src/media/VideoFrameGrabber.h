#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace plindo {

// Takes still frames from local video files (no other protocol is opened). Safe to call from any
// thread; every call opens the file afresh. A damaged or hostile file cannot hold the caller for
// long: reading gives up after `deadlineMs` or `packetBudget` packets, and pictures larger than
// `maximumDimension` on a side are refused rather than allocated.
class VideoFrameGrabber {
public:
    static constexpr qint64 deadlineMs = 20'000;
    static constexpr int packetBudget = 20'000;
    static constexpr int maximumDimension = 16384;

    // The time, in seconds from the stream's start, of the frame wanted from a video of
    // `durationSeconds` (0 when the file gives no duration); nothing turns the file down.
    using FrameTime = std::function<std::optional<double>(double durationSeconds)>;

    // The first frame at or after the chosen time (the last frame when the video is shorter),
    // shown with its pixel aspect, turned upright by the stream's rotation and scaled down, aspect
    // kept, to fit `bounds` (never enlarged). Nothing when no frame decodes.
    static std::optional<QImage> grab(const QString& path, const FrameTime& time, QSize bounds);

    // True when the file has a video stream this build can decode and its first frame decodes.
    static bool decodesAFrame(const QString& path);
};

} // namespace plindo
