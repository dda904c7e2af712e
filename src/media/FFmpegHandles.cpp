/*
 * Defines the deleters behind the FFmpeg handle types. Each one passes its object to FFmpeg's
 * matching free or close call, which also nulls the deleter's local copy of the pointer.
 */
#include "media/FFmpegHandles.h"

#include "media/FFmpeg.h"

namespace plindo {

void FormatCloser::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}

void CodecFreer::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}

void FrameFreer::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void PacketFreer::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

void ScalerFreer::operator()(SwsContext* context) const {
    sws_freeContext(context);
}

} // namespace plindo
