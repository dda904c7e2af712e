#pragma once

#include "platform/Result.h"

#include <QString>
#include <atomic>
#include <functional>

namespace plindo {

// Re-encodes a video into a temporally scalable HEVC movie (Main 10, at most 60 frames per second,
// a base layer at half that rate, at most `maxDurationSeconds`, no audio) and probes movie files
// for the temporal-layer sample groups that mark such a stream.
class TemporalTranscoder {
public:
    static constexpr double maxDurationSeconds = 30.0;

    // Blocks the calling thread until `output` is complete. The movie is written to a temporary
    // file beside `output` and renamed into place only when complete, so `output` never holds a
    // partial movie. `progress` receives the fraction done (0...1) from the calling thread; setting
    // `cancel` stops the work, removes the temporary file and fails with domain
    // "CancellationError". Other failures are a `TemporalTranscodeError` or an "FFmpegError" from
    // the library call that failed.
    static Result<void> transcode(const QString& input, const QString& output,
                                  const std::function<void(double)>& progress = {},
                                  const std::atomic_bool* cancel = nullptr);

    // True when the file's "moov" box names both the 'tscl' and 'tsas' sample-group types. Reads
    // box headers and at most 16 MiB of the "moov" box, never media data; every problem gives
    // false.
    static bool hasTemporalScalability(const QString& path);
};

} // namespace plindo
