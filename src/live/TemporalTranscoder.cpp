#include "live/TemporalTranscoder.h"

#include "live/FFmpegError.h"
#include "live/TemporalScalabilityProbe.h"
#include "live/TemporalTranscodeError.h"
#include "live/TranscodePlan.h"
#include "live/VideoPipeline.h"
#include "media/FFmpegHandles.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace plindo {
namespace {

using FormatPtr = FormatHandle;
using CodecPtr = CodecHandle;
using FramePtr = FrameHandle;
using PacketPtr = PacketHandle;
using ScalePtr = ScalerHandle;

// The encoder always takes 10-bit 4:2:0 so that the stream is Main 10 whatever the source's depth.
constexpr AVPixelFormat encoderFormat = AV_PIX_FMT_YUV420P10LE;

Error cancelled() {
    return Error(QStringLiteral("CancellationError"), 0,
                 QStringLiteral("The transcode was cancelled."));
}

double nominalFrameRate(const AVStream* stream) {
    for (AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    return 0.0;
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
        if (auto flushed = encode(nullptr); !flushed)
            return flushed;
        return pipeline.finish();
    }

private:
    enum class Step { next, stop };

    Result<void> open(const QString& input) {
        AVFormatContext* format = nullptr;
        const QByteArray path = QFile::encodeName(input);
        // An unreadable file shows no tracks at all, like an empty asset.
        if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
            return Error::of(TemporalTranscodeError::noVideoTrack);
        format_.reset(format);
        avformat_find_stream_info(format, nullptr);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* s = format->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                stream_ = s;
                break;
            }
        }
        if (!stream_)
            return Error::of(TemporalTranscodeError::noVideoTrack);
        const AVCodecParameters* par = stream_->codecpar;
        if (par->width <= 0 || par->height <= 0)
            return Error::of(TemporalTranscodeError::invalidDimensions);
        plan_ = TranscodePlan::forSourceRate(nominalFrameRate(stream_));
        timeBase_ = stream_->time_base;
        startTime_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
        double duration = TemporalTranscoder::maxDurationSeconds;
        if (format->duration > 0)
            duration = double(format->duration) / AV_TIME_BASE;
        else if (stream_->duration > 0)
            duration = double(stream_->duration) * av_q2d(timeBase_);
        limit_ = std::min(TemporalTranscoder::maxDurationSeconds, duration);

        const int roundedRate = std::max(1, int(std::lround(plan_.targetRate)));
        fallbackDuration_ =
            std::max<int64_t>(1, av_rescale_q(1, AVRational{1, roundedRate}, timeBase_));

        if (auto encoder = openEncoder(par->width, par->height); !encoder)
            return encoder;

        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        decoder_.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), par) < 0)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        decoder_->thread_count = 0;
        decoder_->pkt_timebase = timeBase_;
        if (avcodec_open2(decoder_.get(), decoder, nullptr) < 0)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        return {};
    }

    Result<void> openEncoder(int width, int height) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
        if (!codec)
            return temporal_transcode_error::compressionSession(AVERROR_ENCODER_NOT_FOUND);
        encoder_.reset(avcodec_alloc_context3(codec));
        if (!encoder_)
            return temporal_transcode_error::compressionSession(AVERROR(ENOMEM));
        AVCodecContext* e = encoder_.get();
        e->width = width;
        e->height = height;
        e->pix_fmt = encoderFormat;
        // The encoder counts frames at the target rate (a fine source time base makes x265's
        // look-ahead crawl); source time stamps are put back on the packets.
        e->framerate = av_d2q(plan_.targetRate, 1'000'000);
        e->time_base = av_inv_q(e->framerate);
        e->bit_rate = TranscodePlan::averageBitRate;
        e->gop_size = plan_.maxKeyFrameInterval;
        e->max_b_frames = 3;
        e->color_primaries = AVCOL_PRI_BT709;
        e->color_trc = AVCOL_TRC_BT709;
        e->colorspace = AVCOL_SPC_BT709;
        e->color_range = AVCOL_RANGE_MPEG;
        e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        e->thread_count = 0;
        av_opt_set(e->priv_data, "preset", TranscodePlan::preset, 0);
        av_opt_set(e->priv_data, "profile", TranscodePlan::profile, 0);
        av_opt_set(e->priv_data, "x265-params", plan_.x265Params().toUtf8().constData(), 0);
        const int status = avcodec_open2(e, codec, nullptr);
        if (status < 0)
            return temporal_transcode_error::compressionSession(status);
        return {};
    }

    Result<void> readAll() {
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        if (!packet || !frame)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        bool ended = false;
        while (!ended) {
            const int read = av_read_frame(format_.get(), packet.get());
            if (read < 0) {
                ended = true;
                avcodec_send_packet(decoder_.get(), nullptr);
            } else if (packet->stream_index != stream_->index) {
                av_packet_unref(packet.get());
                continue;
            } else {
                // A packet the decoder refuses yields no picture and is skipped, not counted.
                avcodec_send_packet(decoder_.get(), packet.get());
                av_packet_unref(packet.get());
            }
            while (avcodec_receive_frame(decoder_.get(), frame.get()) >= 0) {
                auto step = take(frame.get());
                av_frame_unref(frame.get());
                if (!step)
                    return step.error();
                if (*step == Step::stop)
                    return {};
            }
        }
        return {};
    }

    // One decoded source frame: cut at the time limit, keep every `stride`-th frame.
    Result<Step> take(AVFrame* frame) {
        if (cancel_ && cancel_->load())
            return cancelled();
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = lastPts_ == AV_NOPTS_VALUE ? startTime_ : lastPts_ + fallbackDuration_;
        lastPts_ = pts;
        const double seconds = double(pts - startTime_) * av_q2d(timeBase_);
        if (seconds > limit_)
            return Step::stop;
        ++counter_;
        if (counter_ % plan_.stride != 0)
            return Step::next;

        AVFrame* source = frame;
        if (frame->format != encoderFormat || frame->width != encoder_->width ||
            frame->height != encoder_->height) {
            if (auto converted = convert(frame); !converted)
                return converted.error();
            source = converted_.get();
        }
        source->pts = int64_t(timings_.size());
        source->pict_type = AV_PICTURE_TYPE_NONE;
        timings_.push_back(
            {pts, frame->pkt_duration > 0 ? frame->pkt_duration : fallbackDuration_});
        if (auto sent = encode(source); !sent)
            return sent.error();
        if (progress_ && limit_ > 0)
            progress_(std::clamp(seconds / limit_, 0.0, 1.0));
        return Step::next;
    }

    Result<bool> convert(const AVFrame* frame) {
        scale_.reset(sws_getCachedContext(scale_.release(), frame->width, frame->height,
                                          AVPixelFormat(frame->format), encoder_->width,
                                          encoder_->height, encoderFormat, SWS_BICUBIC, nullptr,
                                          nullptr, nullptr));
        if (!converted_)
            converted_.reset(av_frame_alloc());
        if (!scale_ || !converted_)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        av_frame_unref(converted_.get());
        converted_->format = encoderFormat;
        converted_->width = encoder_->width;
        converted_->height = encoder_->height;
        if (av_frame_get_buffer(converted_.get(), 0) < 0 ||
            sws_scale(scale_.get(), frame->data, frame->linesize, 0, frame->height,
                      converted_->data, converted_->linesize) <= 0)
            return temporal_transcode_error::readerStart(ReaderStatus::failed);
        return true;
    }

    // Sends a frame (or the end of the stream, for null) and hands every finished packet to the
    // pipeline.
    Result<void> encode(const AVFrame* frame) {
        const int sent = avcodec_send_frame(encoder_.get(), frame);
        if (sent < 0 && sent != AVERROR_EOF)
            return ffmpegError(sent, "encode frame");
        PacketPtr packet(av_packet_alloc());
        while (avcodec_receive_packet(encoder_.get(), packet.get()) >= 0) {
            const auto frame =
                size_t(std::clamp<int64_t>(packet->pts, 0, int64_t(timings_.size()) - 1));
            packet->pts = timings_[frame].pts;
            packet->duration = timings_[frame].duration;
            // Decode times are earlier frames' presentation times; before the first, extrapolated.
            packet->dts = packet->dts >= 0 && size_t(packet->dts) < timings_.size()
                              ? timings_[size_t(packet->dts)].pts
                              : timings_.front().pts + packet->dts * fallbackDuration_;
            packet->time_base = timeBase_;
            pipeline_->append(packet.get(), encoder_.get());
            av_packet_unref(packet.get());
        }
        return {};
    }

    const std::function<void(double)>& progress_;
    const std::atomic_bool* cancel_;
    FormatPtr format_;
    AVStream* stream_ = nullptr;
    CodecPtr decoder_;
    CodecPtr encoder_;
    ScalePtr scale_;
    FramePtr converted_;
    VideoPipeline* pipeline_ = nullptr;
    TranscodePlan plan_;
    AVRational timeBase_{1, 1};
    int64_t startTime_ = 0;
    int64_t fallbackDuration_ = 1;
    int64_t lastPts_ = AV_NOPTS_VALUE;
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
