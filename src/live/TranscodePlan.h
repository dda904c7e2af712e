#pragma once

#include <QString>

namespace plindo {

// The frame-rate arithmetic of a re-encode and the HEVC encoder settings that follow from it: at
// most 60 frames per second (every `stride`-th source frame), a key frame at least every 5 seconds,
// and a base temporal layer at half the target rate.
struct TranscodePlan {
    double sourceRate = 1.0;
    double targetRate = 1.0;
    int stride = 1;
    int maxKeyFrameInterval = 5;
    double baseLayerRate = 0.5;

    static constexpr double maxFrameRate = 60.0;
    static constexpr int averageBitRate = 8'000'000;
    // Not real-time: a preset that trades speed for quality without the slow analysis modes.
    static constexpr const char* preset = "fast";
    static constexpr const char* profile = "main10";

    // `nominalRate` is the source's nominal frame rate; below 1 (or unknown) counts as 1.
    static TranscodePlan forSourceRate(double nominalRate);

    // The x265 parameters ("key=value:..."). A base layer at half the rate comes from x265's two
    // temporal layers: with a fixed pattern of three B frames, no scene-cut key frames and closed
    // GOPs, every other frame in display order is a non-reference B frame in layer 1.
    QString x265Params() const;
};

} // namespace plindo
