#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace plindo {

// Takes one still frame from a video file: the frame at a fifth of its length but at most 2 s in,
// turned upright by the stream's rotation, scaled to fit 1920 × 1080 (never enlarged).
class VideoPosterFrame {
public:
    static constexpr int maximumWidth = 1920;
    static constexpr int maximumHeight = 1080;

    static std::optional<QImage> grab(const QString& videoPath);
    // Grabs the frame and writes it as PNG to `pngPath` atomically; false on any failure, and
    // then nothing is left at `pngPath`.
    static bool write(const QString& videoPath, const QString& pngPath);
    // The frame time for a video of `durationSeconds`.
    static double frameTime(double durationSeconds);
};

} // namespace plindo
