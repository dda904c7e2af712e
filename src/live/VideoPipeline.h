#pragma once

#include "media/MovieWriter.h"
#include "platform/Result.h"

#include <QString>
#include <mutex>
#include <optional>

namespace plindo {

// The writing side of one transcode: takes encoded HEVC packets and writes them, as they are, into
// a QuickTime movie with one video track, then marks the movie's temporal layers. The movie writer
// is created by the first usable packet; the first failure is kept and every later packet dropped.
//
// Thread ownership: the encoder may call `append` from any thread; `lock` serializes it with
// `finish`.
class VideoPipeline {
public:
    explicit VideoPipeline(QString outputURL);
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // One encoded packet; `encoder` describes its stream (parameters, parameter sets, time base).
    // A null packet is ignored. Failures are recorded, not returned.
    void append(const EncodedPacket* packet, const HevcEncoder* encoder);

    // Completes the movie. Fails with the first recorded failure, with `nothingWritten` when no
    // packet reached the writer, or with the writer's own failure.
    Result<void> finish();

private:
    std::mutex lock;
    // Guarded by `lock`:
    QString outputURL;
    MovieWriter writer;
    std::optional<Error> failure;
};

} // namespace plindo
