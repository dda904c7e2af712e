#include "live/TemporalTranscoder.h"

#include "live/FFmpegError.h"
#include "live/TemporalScalabilityProbe.h"
#include "live/TemporalTranscodeError.h"
#include "live/TranscodePlan.h"
#include "live/VideoPipeline.h"
#include "media/HevcEncoder.h"
#include "media/MovieReader.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace plindo {
namespace {

Error cancelled() {
    return Error(QStringLiteral("CancellationError"), 0,
                 QStringLiteral("The transcode was cancelled."));
}

// The reading, encoding and writing of one transcode; lives on the caller's thread.
class Transcode {
public:
    Transcode(const std::function<void(double)>& progress, const std::atomic_bool* cancel)
        : progress_(progress), cancel_(cancel) {}

    Result<void> run(const QString& input, const QString& output) {
        if (auto opened = open(input); !opened)
            return opened;
        VideoPipeline pipeline(output);
        pipeline_ = &pipeline;
        if (auto read = readAll(); !read)
            return read;
        if (auto flushed = flush(); !flushed)
            return flushed;
        return pipeline.finish();
    }

private:
    enum class Step { next, stop };

    Result<void> open(const QString& input) {
        if (auto failed = reader_.open(input))
            return *failed == MovieReader::Failure::invalidDimensions
                       ? Error::of(TemporalTranscodeError::invalidDimensions)
                       : Error::of(TemporalTranscodeError::noVideoTrack);
        plan_ = TranscodePlan::forSourceRate(reader_.nominalFrameRate());
        timeBase_ = reader_.timeBase();
        startTime_ = reader_.startTime();
        const double duration = reader_.durationSeconds();
        limit_ = std::min(TemporalTranscoder::maxDurationSeconds,
                          duration > 0 ? duration : TemporalTranscoder::maxDurationSeconds);

        // One frame at the target rate in the source's time base, rounded to the nearest tick.
        const int roundedRate = std::max(1, int(std::lround(plan_.targetRate)));
        if (timeBase_.num > 0 && timeBase_.den > 0)
            fallbackDuration_ = std::max<int64_t>(
                1, std::llround(double(timeBase_.den) / (double(roundedRate) * timeBase_.num)));

        // The encoder counts frames at the target rate (a fine source time base makes x265's
        // look-ahead crawl); source time stamps are put back on the packets.
        const int status = encoder_.open({.width = reader_.width(),
                                          .height = reader_.height(),
                                          .frameRate = plan_.targetRate,
                                          .bitRate = TranscodePlan::averageBitRate,
                                          .keyFrameInterval = plan_.maxKeyFrameInterval,
                                          .maxBFrames = 3,
                                          .preset = TranscodePlan::preset,
                                          .profile = TranscodePlan::profile,
                                          .x265Params = plan_.x265Params().toUtf8()});
        if (status != 0)
            return temporal_transcode_error::compressionSession(status);
        if (reader_.startDecoding())
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        return {};
    }

    Result<void> readAll() {
        while (VideoFrame* frame = reader_.next()) {
            auto step = take(*frame);
            if (!step)
                return step.error();
            if (*step == Step::stop)
                return {};
        }
        return {};
    }

    // One decoded source frame: cut at the time limit, keep every `stride`-th frame.
    Result<Step> take(VideoFrame& frame) {
        if (cancel_ && cancel_->load())
            return cancelled();
        const int64_t pts =
            frame.timestamp().value_or(lastPts_ ? *lastPts_ + fallbackDuration_ : startTime_);
        lastPts_ = pts;
        const double seconds = double(pts - startTime_) * timeBase_.value();
        if (seconds > limit_)
            return Step::stop;
        ++counter_;
        if (counter_ % plan_.stride != 0)
            return Step::next;

        const int64_t index = int64_t(timings_.size());
        timings_.push_back({pts, frame.duration() > 0 ? frame.duration() : fallbackDuration_});
        const int sent = encoder_.send(&frame, index);
        if (sent == HevcEncoder::conversionFailed)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        if (sent < 0)
            return ffmpegError(sent, "encode frame");
        drain();
        if (progress_ && limit_ > 0)
            progress_(std::clamp(seconds / limit_, 0.0, 1.0));
        return Step::next;
    }

    // Ends the stream and hands the last packets to the pipeline.
    Result<void> flush() {
        const int sent = encoder_.send(nullptr, 0);
        if (sent < 0)
            return ffmpegError(sent, "encode frame");
        drain();
        return {};
    }

    // Hands every finished packet to the pipeline with its source times: the encoder numbers
    // frames by the order they were sent.
    void drain() {
        encoder_.receive([this](EncodedPacket& packet) {
            const auto frame =
                size_t(std::clamp<int64_t>(packet.pts(), 0, int64_t(timings_.size()) - 1));
            // Decode times are earlier frames' presentation times; before the first, extrapolated.
            const int64_t dts = packet.dts() >= 0 && size_t(packet.dts()) < timings_.size()
                                    ? timings_[size_t(packet.dts())].pts
                                    : timings_.front().pts + packet.dts() * fallbackDuration_;
            packet.setTiming(timings_[frame].pts, dts, timings_[frame].duration, timeBase_);
            pipeline_->append(&packet, &encoder_);
        });
    }

    const std::function<void(double)>& progress_;
    const std::atomic_bool* cancel_;
    MovieReader reader_;
    HevcEncoder encoder_;
    VideoPipeline* pipeline_ = nullptr;
    TranscodePlan plan_;
    Rational timeBase_{1, 1};
    int64_t startTime_ = 0;
    int64_t fallbackDuration_ = 1;
    std::optional<int64_t> lastPts_;
    double limit_ = TemporalTranscoder::maxDurationSeconds;
    int64_t counter_ = 0;
    struct Timing {
        int64_t pts;
        int64_t duration;
    };
    std::vector<Timing> timings_; // of each frame sent to the encoder, by its index
};

} // namespace

Result<void> TemporalTranscoder::transcode(const QString& input, const QString& output,
                                           const std::function<void(double)>& progress,
                                           const std::atomic_bool* cancel) {
    QFile::remove(output);
    // The movie grows in a temporary file beside the destination and takes its name only when
    // whole and on disk.
    AtomicFile::Temporary partial(output);
    if (!partial.open())
        return Error::of(TemporalTranscodeError::writerSetup);

    Transcode transcode(progress, cancel);
    if (auto result = transcode.run(input, partial.fileName()); !result)
        return result;
    if (cancel && cancel->load())
        return cancelled();
    if (!partial.commit())
        return Error::of(TemporalTranscodeError::writerFailed);
    return {};
}

bool TemporalTranscoder::hasTemporalScalability(const QString& path) {
    return TemporalScalabilityProbe::hasSampleGroups(path);
}

} // namespace plindo
