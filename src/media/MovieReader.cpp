/*
 * Reads the first video track of a local movie with FFmpeg and decodes it frame by frame. open
 * finds the track, startDecoding builds a decoder from its parameters, and next pumps packets into
 * that decoder. next returns a pointer to one VideoFrame wrapping a single reused AVFrame, so each
 * frame it hands out lasts only until the following call. The VideoFrame accessors read the
 * decoded frame's timing.
 */
#include "media/MovieReader.h"

#include "media/FFmpeg.h"
#include "media/LocalInput.h"

namespace plindo {

std::optional<int64_t> VideoFrame::timestamp() const {
    // best_effort_timestamp is FFmpeg's estimate from pts and dts; a frame that gives neither
    // reports nothing.
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return std::nullopt;
    return frame->best_effort_timestamp;
}

int64_t VideoFrame::duration() const {
    // 0 when the packet carried no positive duration.
    return frame->pkt_duration > 0 ? frame->pkt_duration : 0;
}

struct MovieReader::State {
    FormatHandle format;
    AVStream* stream = nullptr;
    CodecHandle decoder;
    PacketHandle packet;
    FrameHandle frame;
    // Points at frame once decoding starts; next hands out its address.
    VideoFrame current{nullptr};
    // Set once the demuxer has run out and the flush has been sent; after that next only drains
    // the decoder.
    bool ended = false;
};

MovieReader::MovieReader() : state(std::make_unique<State>()) {}
MovieReader::~MovieReader() = default;

std::optional<MovieReader::Failure> MovieReader::open(const QString& path) {
    state->format = openLocalInput(path);
    // An unreadable file shows no tracks at all, like an empty one.
    if (!state->format)
        return Failure::noVideoTrack;
    AVFormatContext* format = state->format.get();
    // The result is ignored: a file whose stream info cannot be probed is still searched for a
    // video stream.
    avformat_find_stream_info(format, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* s = format->streams[i];
        // The first video stream that is not an attached cover picture is taken.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            state->stream = s;
            break;
        }
    }
    if (!state->stream)
        return Failure::noVideoTrack;
    // The dimensions come from the container's codec parameters, before any frame is decoded.
    if (width() <= 0 || height() <= 0)
        return Failure::invalidDimensions;
    return std::nullopt;
}

std::optional<MovieReader::Failure> MovieReader::startDecoding() {
    if (!state->stream)
        return Failure::noVideoTrack;
    const AVCodecParameters* parameters = state->stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    state->decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!state->decoder || avcodec_parameters_to_context(state->decoder.get(), parameters) < 0)
        return Failure::decoder;
    // A thread count of 0 lets FFmpeg choose the number of threads.
    state->decoder->thread_count = 0;
    // This tells the decoder the time base of the packets' timestamps.
    state->decoder->pkt_timebase = state->stream->time_base;
    if (avcodec_open2(state->decoder.get(), codec, nullptr) < 0)
        return Failure::decoder;
    state->packet.reset(av_packet_alloc());
    state->frame.reset(av_frame_alloc());
    if (!state->packet || !state->frame)
        return Failure::decoder;
    state->current = VideoFrame(state->frame.get());
    return std::nullopt;
}

int MovieReader::width() const {
    return state->stream ? state->stream->codecpar->width : 0;
}

int MovieReader::height() const {
    return state->stream ? state->stream->codecpar->height : 0;
}

double MovieReader::nominalFrameRate() const {
    if (!state->stream)
        return 0.0;
    // The average rate comes first, then the real base rate; e.g. an average of 30000/1001 gives
    // 29.97. The answer is 0 when neither is positive.
    for (AVRational rate : {state->stream->avg_frame_rate, state->stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    return 0.0;
}

Rational MovieReader::timeBase() const {
    // {1, 1} without a stream, so the rational always has a non-zero denominator.
    if (!state->stream)
        return {1, 1};
    return {state->stream->time_base.num, state->stream->time_base.den};
}

int64_t MovieReader::startTime() const {
    if (!state->stream || state->stream->start_time == AV_NOPTS_VALUE)
        return 0;
    return state->stream->start_time;
}

double MovieReader::durationSeconds() const {
    if (!state->stream)
        return 0.0;
    // The container's duration is in AV_TIME_BASE units, microseconds, so e.g. 12,500,000 gives
    // 12.5 s. The stream's own duration, in its time base, is used only when the container gives
    // none.
    if (state->format->duration > 0)
        return double(state->format->duration) / AV_TIME_BASE;
    if (state->stream->duration > 0)
        return double(state->stream->duration) * av_q2d(state->stream->time_base);
    return 0.0;
}

VideoFrame* MovieReader::next() {
    State& s = *state;
    if (!s.decoder)
        return nullptr;
    for (;;) {
        // The previously returned picture is dropped here, which leaves the frame empty for
        // avcodec_receive_frame.
        av_frame_unref(s.frame.get());
        // Frames already decoded are returned before any more packets are read.
        if (avcodec_receive_frame(s.decoder.get(), s.frame.get()) >= 0)
            return &s.current;
        if (s.ended)
            return nullptr;
        // End of file and read errors both end input. The null packet flushes the held frames out;
        // after them avcodec_receive_frame fails, and ended makes next return null.
        if (av_read_frame(s.format.get(), s.packet.get()) < 0) {
            s.ended = true;
            avcodec_send_packet(s.decoder.get(), nullptr);
        } else {
            // A packet the decoder refuses yields no picture and is passed over.
            if (s.packet->stream_index == s.stream->index)
                avcodec_send_packet(s.decoder.get(), s.packet.get());
            // Packets of other streams are only released.
            av_packet_unref(s.packet.get());
        }
    }
}

} // namespace plindo
