/*
 * Feeds encoded packets to one MovieWriter under `lock` and turns the writer's failure steps into
 * errors. `append` starts the writer on the first non-empty packet whose encoder has parameter
 * sets, then writes that packet and each later one. `finish` returns the kept failure or completes
 * the movie, then adds the temporal-layer sample groups to the file.
 */
#include "live/VideoPipeline.h"

#include "live/FFmpegError.h"
#include "live/TemporalLayerGroups.h"
#include "live/TemporalTranscodeError.h"
#include "media/EncodedPacket.h"
#include "media/HevcEncoder.h"

namespace plindo {

namespace {

// The track step is reported without a library code; copy and trailer failures fall through to the
// generic `writerFailed`.
Error errorFor(const MovieWriter::Failure& failure) {
    switch (failure.step) {
    case MovieWriter::Failure::create:
        return ffmpegError(failure.code, "create movie writer");
    case MovieWriter::Failure::track:
        return Error::of(TemporalTranscodeError::writerSetup);
    case MovieWriter::Failure::open:
        return ffmpegError(failure.code, "open movie file");
    case MovieWriter::Failure::header:
        return ffmpegError(failure.code, "start movie");
    case MovieWriter::Failure::sample:
        return ffmpegError(failure.code, "write movie sample");
    case MovieWriter::Failure::copy:
    case MovieWriter::Failure::trailer:
        break;
    }
    return Error::of(TemporalTranscodeError::writerFailed);
}

} // namespace

VideoPipeline::VideoPipeline(QString outputURL) : outputURL(std::move(outputURL)) {}

VideoPipeline::~VideoPipeline() {
    std::lock_guard guard(lock);
    writer.close();
}

void VideoPipeline::append(const EncodedPacket* packet, const HevcEncoder* encoder) {
    if (!packet)
        return;
    std::lock_guard guard(lock);
    if (failure || packet->isEmpty())
        return;
    // Packets that come before the encoder has parameter sets are dropped without recording a
    // failure.
    if (!writer.started()) {
        if (!encoder || !encoder->hasParameterSets())
            return;
        if (const auto failed = writer.start(outputURL, *encoder, *packet)) {
            failure = errorFor(*failed);
            return;
        }
    }
    if (const auto failed = writer.write(*packet))
        failure = errorFor(*failed);
}

Result<void> VideoPipeline::finish() {
    std::lock_guard guard(lock);
    if (failure) {
        writer.close();
        return *failure;
    }
    if (!writer.started())
        return Error::of(TemporalTranscodeError::nothingWritten);
    if (writer.finish())
        return Error::of(TemporalTranscodeError::writerFailed);
    return TemporalLayerGroups::addToMovie(outputURL);
}

} // namespace plindo
