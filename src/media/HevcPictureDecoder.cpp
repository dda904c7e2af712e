/*
 * Runs FFmpeg's HEVC decoder once per picture. Each call builds a fresh context from the hvcC
 * record, sends all the coded data as one packet, flushes, and takes the single frame that comes
 * out. The context is freed on return, so calls share no state.
 */
#include "media/HevcPictureDecoder.h"

#include "media/FFmpeg.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <cstring>

namespace plindo {

FrameHandle HevcPictureDecoder::decode(const QByteArray& configuration, QByteArray data,
                                       bool strict) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    // Data over 2^30 bytes is refused, which keeps its size within the int that av_new_packet
    // takes.
    if (!codec || data.isEmpty() || data.size() > (qsizetype(1) << 30))
        return nullptr;
    CodecHandle context(avcodec_alloc_context3(codec));
    PacketHandle packet(av_packet_alloc());
    FrameHandle frame(av_frame_alloc());
    if (!context || !packet || !frame)
        return nullptr;
    if (!configuration.isEmpty()) {
        // FFmpeg needs extradata followed by zeroed padding, hence av_mallocz with the padding
        // size added; the context frees it along with itself.
        context->extradata = static_cast<uint8_t*>(
            av_mallocz(size_t(configuration.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            return nullptr;
        std::memcpy(context->extradata, configuration.constData(), size_t(configuration.size()));
        context->extradata_size = int(configuration.size());
    }
    // One picture: frame threads would only multiply the working memory.
    context->thread_count = 1;
    context->max_pixels = maxPixels;
    if (strict)
        context->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0 ||
        av_new_packet(packet.get(), int(data.size())) < 0)
        return nullptr;
    std::memcpy(packet->data, data.constData(), size_t(data.size()));
    data = QByteArray(); // the packet holds the only copy now
    if (avcodec_send_packet(context.get(), packet.get()) < 0)
        return nullptr;
    // Releasing the packet right after sending drops that copy before the flush does the decoding
    // work.
    packet.reset();
    // The null packet flushes the decoder, so the one picture comes out even if the decoder holds
    // frames back for reordering.
    if (avcodec_send_packet(context.get(), nullptr) < 0 ||
        avcodec_receive_frame(context.get(), frame.get()) < 0)
        return nullptr;
    // In strict mode a frame flagged with decode errors or as corrupt is refused, even though a
    // picture came out.
    if (strict && (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)))
        return nullptr;
    return frame; // the context and its tables go here; the frame keeps its buffer
}

} // namespace plindo
