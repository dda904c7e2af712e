#include "live/VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QTransform>
#include <cmath>
#include <memory>

namespace plindo {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// Limits that keep a hostile file from making the probe allocate without bound.
constexpr int maxDimension = 16384;

// An opened video stream with a decoder ready for it.
struct OpenVideo {
    FormatPtr format;
    CodecPtr codec;
    int streamIndex = -1;
};

std::optional<OpenVideo> openVideo(const QString& path) {
    AVFormatContext* raw = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    if (avformat_open_input(&raw, encoded.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    OpenVideo video;
    video.format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    video.streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (video.streamIndex < 0 || decoder == nullptr)
        return std::nullopt;
    const AVCodecParameters* parameters = raw->streams[video.streamIndex]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > maxDimension ||
        parameters->height > maxDimension)
        return std::nullopt;
    video.codec.reset(avcodec_alloc_context3(decoder));
    if (!video.codec || avcodec_parameters_to_context(video.codec.get(), parameters) < 0)
        return std::nullopt;
    video.codec->thread_count = 1;
    if (avcodec_open2(video.codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    return video;
}

// Decodes frames in order and hands each to `accept` until it returns false or the stream ends.
// Returns whether any frame decoded.
template <typename Accept> bool decodeFrames(OpenVideo& video, Accept accept) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    bool any = false;
    bool draining = false;
    while (true) {
        if (!draining) {
            const int read = av_read_frame(video.format.get(), packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(video.codec.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == video.streamIndex;
                const int sent = ours ? avcodec_send_packet(video.codec.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    continue; // a damaged packet; later ones may still decode
            }
        }
        while (true) {
            const int received = avcodec_receive_frame(video.codec.get(), frame.get());
            if (received == AVERROR(EAGAIN))
                break;
            if (received < 0)
                return any; // end of stream or a decoder failure
            any = true;
            const bool more = accept(frame.get());
            av_frame_unref(frame.get());
            if (!more)
                return true;
        }
    }
}

std::optional<QImage> toImage(const AVFrame* frame, QSize maxSize) {
    if (frame->width <= 0 || frame->height <= 0 || frame->width > maxDimension ||
        frame->height > maxDimension)
        return std::nullopt;
    QSize target(frame->width, frame->height);
    if (target.width() > maxSize.width() || target.height() > maxSize.height())
        target = target.scaled(maxSize, Qt::KeepAspectRatio);
    target = target.expandedTo(QSize(1, 1));
    SwsContext* scaler =
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(),
                       target.height(), AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return std::nullopt;
    // swscale's vector code may write a little past a row's end and past the last row, so it
    // scales into a padded buffer that the image then copies from.
    const int stride = FFALIGN(target.width() * 4, 64);
    QByteArray buffer(qsizetype(stride) * (target.height() + 1) + 64, Qt::Uninitialized);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(buffer.data()), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    const int rows =
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    if (rows <= 0)
        return std::nullopt;
    return QImage(reinterpret_cast<const uchar*>(buffer.constData()), target.width(),
                  target.height(), stride, QImage::Format_RGBA8888)
        .copy();
}

// The clockwise rotation, in degrees, that the stream's display matrix asks for.
double displayRotation(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t))
        return 0;
    const double counterClockwise =
        av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(counterClockwise) ? 0 : -counterClockwise;
}

} // namespace

bool VideoProbe::isPlayable(const QString& path) {
    std::optional<OpenVideo> video = openVideo(path);
    if (!video)
        return false;
    bool decoded = false;
    decodeFrames(*video, [&](AVFrame* frame) {
        decoded = frame->width > 0 && frame->height > 0;
        return false;
    });
    return decoded;
}

std::optional<QImage> VideoProbe::frame(const QString& path, double seconds, QSize maxSize) {
    std::optional<OpenVideo> video = openVideo(path);
    if (!video)
        return std::nullopt;
    const AVStream* stream = video->format->streams[video->streamIndex];
    const double rotation = displayRotation(stream);
    const bool quarterTurn = std::lround(std::abs(rotation) / 90.0) % 2 == 1;
    // Scale to the bounds the upright picture must fit.
    const QSize bounds = quarterTurn ? maxSize.transposed() : maxSize;

    const AVRational timeBase = stream->time_base;
    FramePtr last(av_frame_alloc());
    if (!last)
        return std::nullopt;
    const bool decoded = decodeFrames(*video, [&](AVFrame* frame) {
        av_frame_unref(last.get());
        av_frame_ref(last.get(), frame);
        const int64_t pts = frame->best_effort_timestamp;
        const bool reached = pts != AV_NOPTS_VALUE && timeBase.den != 0 &&
                             double(pts) * av_q2d(timeBase) >= seconds - 1e-6;
        return !reached;
    });
    if (!decoded || last->width <= 0)
        return std::nullopt;
    std::optional<QImage> chosen = toImage(last.get(), bounds);
    if (!chosen)
        return std::nullopt;
    if (std::lround(rotation) % 360 != 0)
        chosen = chosen->transformed(QTransform().rotate(rotation));
    return chosen;
}

} // namespace plindo
