#pragma once

#include <memory>

// FFmpeg's objects, opaque here: their members and the calls that make and release them are
// declared only to the module's own sources (media/FFmpeg.h), so no header of this module hands
// FFmpeg's headers on.
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace plindo {

// Owners of FFmpeg's objects, each released by the call FFmpeg documents for it.
struct FormatCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const;
};
struct FrameFreer {
    void operator()(AVFrame* frame) const;
};
struct PacketFreer {
    void operator()(AVPacket* packet) const;
};
struct ScalerFreer {
    void operator()(SwsContext* context) const;
};

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

} // namespace plindo
