/*
 * Implements the libx265 encoder through FFmpeg, along with the accessors of EncodedPacket, which
 * wraps the encoder's one reusable packet. open configures and opens the codec context. send
 * converts a frame to 10-bit 4:2:0 at the encoder's size when it differs, stamps its index as pts
 * and submits it. receive drains every finished packet through the callback and unreferences each
 * one afterwards. State keeps the context, a cached scaler, a reused conversion frame and the
 * packet across calls.
 */
#include "media/HevcEncoder.h"

#include "media/FFmpeg.h"
#include "media/FFmpegHandles.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace plindo {

namespace {

// The encoder always takes 10-bit 4:2:0 so that the stream is Main 10 whatever the source's depth.
constexpr AVPixelFormat encoderFormat = AV_PIX_FMT_YUV420P10LE;

} // namespace

int64_t EncodedPacket::pts() const {
    return packet->pts;
}

int64_t EncodedPacket::dts() const {
    return packet->dts;
}

bool EncodedPacket::isEmpty() const {
    return !packet->data || packet->size <= 0;
}

void EncodedPacket::setTiming(int64_t pts, int64_t dts, int64_t duration, Rational timeBase) {
    packet->pts = pts;
    packet->dts = dts;
    packet->duration = duration;
    packet->time_base = AVRational{timeBase.num, timeBase.den};
}

Rational EncodedPacket::timeBase() const {
    return {packet->time_base.num, packet->time_base.den};
}

struct HevcEncoder::State {
    CodecHandle context;
    ScalerHandle scaler;
    FrameHandle converted;
    PacketHandle packet;
};

HevcEncoder::HevcEncoder() : state(std::make_unique<State>()) {}
HevcEncoder::~HevcEncoder() = default;

int HevcEncoder::open(const Settings& settings) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
    if (!codec)
        return AVERROR_ENCODER_NOT_FOUND;
    state->context.reset(avcodec_alloc_context3(codec));
    state->packet.reset(av_packet_alloc());
    if (!state->context || !state->packet)
        return AVERROR(ENOMEM);
    AVCodecContext* e = state->context.get();
    e->width = settings.width;
    e->height = settings.height;
    e->pix_fmt = encoderFormat;
    // av_d2q with a bound of 1,000,000 turns the rate into a fraction, e.g. 29.97 becomes
    // 2997/100, and the time base is its inverse, 100/2997. One tick is therefore one frame, and a
    // frame index can serve directly as pts.
    e->framerate = av_d2q(settings.frameRate, 1'000'000);
    e->time_base = av_inv_q(e->framerate);
    e->bit_rate = settings.bitRate;
    e->gop_size = settings.keyFrameInterval;
    e->max_b_frames = settings.maxBFrames;
    e->color_primaries = AVCOL_PRI_BT709;
    e->color_trc = AVCOL_TRC_BT709;
    e->colorspace = AVCOL_SPC_BT709;
    e->color_range = AVCOL_RANGE_MPEG;
    // With the global header flag, avcodec_open2 puts the parameter sets into extradata for the
    // container, which hasParameterSets checks.
    e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A thread count of 0 lets FFmpeg choose the number of threads.
    e->thread_count = 0;
    av_opt_set(e->priv_data, "preset", settings.preset.constData(), 0);
    av_opt_set(e->priv_data, "profile", settings.profile.constData(), 0);
    av_opt_set(e->priv_data, "x265-params", settings.x265Params.constData(), 0);
    return avcodec_open2(e, codec, nullptr);
}

int HevcEncoder::send(VideoFrame* frame, int64_t index) {
    AVCodecContext* e = state->context.get();
    AVFrame* source = frame ? frame->frame : nullptr;
    // A frame already in the encoder's format and size goes in unchanged; only a mismatch in
    // either is converted.
    if (source && (source->format != encoderFormat || source->width != e->width ||
                   source->height != e->height)) {
        // sws_getCachedContext reuses the old scaler when the parameters match and frees it
        // otherwise, hence release and then reset. A null return leaves the handle empty, which
        // the check below catches.
        state->scaler.reset(sws_getCachedContext(
            state->scaler.release(), source->width, source->height, AVPixelFormat(source->format),
            e->width, e->height, encoderFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!state->converted)
            state->converted.reset(av_frame_alloc());
        if (!state->scaler || !state->converted)
            return conversionFailed;
        AVFrame* converted = state->converted.get();
        // The conversion frame is reused on every call, so its previous buffer is dropped before
        // av_frame_get_buffer allocates a new one.
        av_frame_unref(converted);
        converted->format = encoderFormat;
        converted->width = e->width;
        converted->height = e->height;
        if (av_frame_get_buffer(converted, 0) < 0 ||
            sws_scale(state->scaler.get(), source->data, source->linesize, 0, source->height,
                      converted->data, converted->linesize) <= 0)
            return conversionFailed;
        source = converted;
    }
    if (source) {
        // The presentation index becomes pts in the one-frame time base. Clearing pict_type stops
        // a type carried over from a decoder from forcing the encoder's choice.
        source->pts = index;
        source->pict_type = AV_PICTURE_TYPE_NONE;
    }
    const int sent = avcodec_send_frame(e, source);
    // After a flush the encoder answers AVERROR_EOF; mapping it to 0 makes a repeated null send
    // harmless.
    return sent == AVERROR_EOF ? 0 : sent;
}

void HevcEncoder::receive(const std::function<void(EncodedPacket&)>& take) {
    AVPacket* packet = state->packet.get();
    // The loop runs until the encoder has nothing ready, is drained, or fails; any negative answer
    // ends it.
    while (avcodec_receive_packet(state->context.get(), packet) >= 0) {
        EncodedPacket encoded(packet);
        take(encoded);
        // The packet is unreferenced right after the callback, which is why an EncodedPacket is
        // valid only inside take.
        av_packet_unref(packet);
    }
}

const AVCodecContext* HevcEncoder::context() const {
    return state->context.get();
}

bool HevcEncoder::hasParameterSets() const {
    // extradata is filled by avcodec_open2 because of the global header flag set in open; before
    // open there is no context, so the answer is false.
    return state->context && state->context->extradata_size > 0;
}

Rational HevcEncoder::frameRate() const {
    return {state->context->framerate.num, state->context->framerate.den};
}

Rational HevcEncoder::timeBase() const {
    return {state->context->time_base.num, state->context->time_base.den};
}

} // namespace plindo
