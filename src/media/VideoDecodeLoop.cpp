#include "media/VideoDecodeLoop.h"

#include "media/FFmpeg.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <QFile>
#include <atomic>

namespace plindo {

namespace {

std::atomic<int> openDecoderCount{0};

constexpr AVRational microseconds{1, 1000000};

struct CountedDecoder {
    CountedDecoder() { ++openDecoderCount; }
    ~CountedDecoder() { --openDecoderCount; }
    CountedDecoder(const CountedDecoder&) = delete;
    CountedDecoder& operator=(const CountedDecoder&) = delete;
};

// The position of decoded frames in the passes played so far.
class Timeline {
public:
    Timeline(AVRational timeBase, int64_t nominalDurationUs)
        : timeBase_(timeBase), nominalDurationUs_(nominalDurationUs) {}

    // Where `decoded` sits, or false when it is a leftover of the seek back (before the first
    // frame, or a repeat of a frame this pass already gave) that would show a frame twice.
    bool place(const AVFrame* decoded, VideoDecodeLoop::Frame& placed) {
        int64_t ts = decoded->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = decoded->pts;
        const int64_t us = ts != AV_NOPTS_VALUE        ? av_rescale_q(ts, timeBase_, microseconds)
                           : lastUs_ != AV_NOPTS_VALUE ? lastUs_ + nominalDurationUs_
                                                       : 0;
        if (firstUs_ == AV_NOPTS_VALUE)
            firstUs_ = us;
        if (us < firstUs_ || (lastUs_ != AV_NOPTS_VALUE && us <= lastUs_))
            return false;
        const int64_t durationUs =
            decoded->pkt_duration > 0 ? av_rescale_q(decoded->pkt_duration, timeBase_, microseconds)
                                      : nominalDurationUs_;
        lastUs_ = us;
        if (endUs_ == AV_NOPTS_VALUE || us + durationUs > endUs_)
            endUs_ = us + durationUs;
        ++framesThisLoop_;
        placed.timestampUs = us;
        placed.timelineUs = us - firstUs_ + loopOffsetUs_;
        placed.loop = loop_;
        return true;
    }

    // Starts the next pass where this one's last frame ends; false when this pass showed nothing.
    bool nextPass() {
        if (framesThisLoop_ == 0)
            return false;
        loopOffsetUs_ += endUs_ - firstUs_;
        ++loop_;
        framesThisLoop_ = 0;
        lastUs_ = AV_NOPTS_VALUE;
        return true;
    }

private:
    const AVRational timeBase_;
    const int64_t nominalDurationUs_;
    int loop_ = 0;
    int framesThisLoop_ = 0;
    int64_t firstUs_ = AV_NOPTS_VALUE; // timestamp of the file's first frame
    int64_t endUs_ = AV_NOPTS_VALUE;   // where the file's last frame ends
    int64_t lastUs_ = AV_NOPTS_VALUE;  // previous frame's timestamp in this pass
    int64_t loopOffsetUs_ = 0;         // timeline length of the passes already played
};

} // namespace

int VideoDecodeLoop::openDecoders() {
    return openDecoderCount;
}

void VideoDecodeLoop::run(const QString& path, const Deliver& deliver, const Stopping& stopping) {
    // Only the file protocol: the canvas never streams, and FFmpeg would otherwise follow any
    // protocol a name reads like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray name = "file:" + QFile::encodeName(path);
    AVFormatContext* rawFormat = nullptr;
    const int opened = avformat_open_input(&rawFormat, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return;
    FormatHandle format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return;
    const AVCodec* codec = nullptr;
    const int streamIndex =
        av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec)
        return;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL; // muted: audio is never even read
    }
    AVStream* stream = format->streams[streamIndex];
    CodecHandle decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return;
    // Frame threads, as many as the machine has: the decoder's own cost does not grow with them,
    // and the loop point's drain and refill stay short.
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    CountedDecoder counted;

    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const int64_t nominalDurationUs =
        rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), microseconds) : 33333;
    const int64_t startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    Timeline timeline(stream->time_base, nominalDurationUs);

    PacketHandle packet(av_packet_alloc());
    FrameHandle decoded(av_frame_alloc());
    if (!packet || !decoded)
        return;
    auto receiveAll = [&] {
        while (avcodec_receive_frame(decoder.get(), decoded.get()) == 0) {
            Frame frame;
            if (!timeline.place(decoded.get(), frame)) {
                av_frame_unref(decoded.get());
                continue;
            }
            frame.picture.reset(av_frame_alloc());
            if (!frame.picture)
                return false;
            av_frame_move_ref(frame.picture.get(), decoded.get());
            if (!deliver(std::move(frame)))
                return false;
        }
        return true;
    };

    while (!stopping()) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // The end (or an unreadable tail): hand out what the decoder still holds, then start
            // the next pass where this one's last frame ends.
            avcodec_send_packet(decoder.get(), nullptr);
            if (!receiveAll() || !timeline.nextPass())
                return; // stopped, or a file that never shows a frame is not looped
            if (av_seek_frame(format.get(), streamIndex, startTs, AVSEEK_FLAG_BACKWARD) < 0)
                return;
            avcodec_flush_buffers(decoder.get());
            continue;
        }
        const bool ours = packet->stream_index == streamIndex;
        if (ours)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (ours && !receiveAll())
            return;
    }
}

} // namespace plindo
