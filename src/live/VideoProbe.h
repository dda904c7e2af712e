#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace plindo {

// What the live lock screen needs to know about a video file before it registers it, read with
// FFmpeg. Safe to call from any thread; every call opens the file afresh.
class VideoProbe {
public:
    // True when the file has a video stream this build can decode and its first frame decodes.
    static bool isPlayable(const QString& path);

    // The frame shown at `seconds` (the last frame when the video is shorter), turned upright by
    // the stream's display rotation and scaled down, aspect kept, to fit `maxSize`. Nothing when
    // the file has no decodable frame.
    static std::optional<QImage> frame(const QString& path, double seconds, QSize maxSize);
};

} // namespace plindo
