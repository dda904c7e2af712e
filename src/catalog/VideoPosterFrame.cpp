#include "catalog/VideoPosterFrame.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTransform>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace plindo {

namespace {

// A hostile or damaged file must not hold a worker for long: reading gives up after this.
constexpr qint64 kDeadlineMs = 20'000;
// At most this many packets are read while looking for the frame.
constexpr int kPacketBudget = 20'000;
// Larger pictures are refused by the decoder instead of being allocated.
constexpr int64_t kMaximumPixels = 8192 * 8192;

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
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

int interruptAfterDeadline(void* opaque) {
    return static_cast<QElapsedTimer*>(opaque)->elapsed() > kDeadlineMs ? 1 : 0;
}

// Clockwise degrees (0, 90, 180 or 270) that turn the stored picture upright.
int uprightRotation(AVStream* stream) {
    double degrees = 0;
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size >= 9 * sizeof(int32_t)) {
        degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    } else if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        degrees = std::atof(tag->value);
    }
    if (!std::isfinite(degrees))
        return 0;
    const int quarter = static_cast<int>(std::lround(degrees / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

std::optional<QImage> toImage(const AVFrame* frame, AVRational sampleAspect, int rotation) {
    if (frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    double displayWidth = frame->width;
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        displayWidth = displayWidth * sampleAspect.num / sampleAspect.den;
    const double displayHeight = frame->height;
    const bool sideways = rotation == 90 || rotation == 270;
    const double uprightWidth = sideways ? displayHeight : displayWidth;
    const double uprightHeight = sideways ? displayWidth : displayHeight;
    const double scale = std::min({1.0, VideoPosterFrame::maximumWidth / uprightWidth,
                                   VideoPosterFrame::maximumHeight / uprightHeight});
    const int width = std::max(1, static_cast<int>(std::lround(displayWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(displayHeight * scale)));

    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                       width, height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    uint8_t* destination[4] = {image.bits(), nullptr, nullptr, nullptr};
    int destinationStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, destination,
                  destinationStride) <= 0)
        return std::nullopt;
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

double VideoPosterFrame::frameTime(double durationSeconds) {
    return std::min(durationSeconds * 0.2, 2.0);
}

std::optional<QImage> VideoPosterFrame::grab(const QString& videoPath) {
    QElapsedTimer clock;
    clock.start();
    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat)
        return std::nullopt;
    rawFormat->interrupt_callback = {interruptAfterDeadline, &clock};
    if (avformat_open_input(&rawFormat, videoPath.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt; // avformat_open_input frees the context on failure
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;

    const AVCodec* codec = nullptr;
    const int streamIndex =
        av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec)
        return std::nullopt;
    AVStream* stream = format->streams[streamIndex];

    double duration = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration = stream->duration * av_q2d(stream->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    if (!(duration > 0) || !std::isfinite(duration))
        return std::nullopt;
    const double seconds = frameTime(duration);

    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    av_opt_set_int(decoder.get(), "max_pixels", kMaximumPixels, 0);
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    const double timeBase = av_q2d(stream->time_base);
    if (!(timeBase > 0))
        return std::nullopt;
    const int64_t startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = startTime + static_cast<int64_t>(seconds / timeBase);
    if (av_seek_frame(format.get(), streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0)
        avcodec_flush_buffers(decoder.get());

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> best(av_frame_alloc());
    if (!packet || !frame || !best)
        return std::nullopt;
    bool haveFrame = false;
    bool reached = false;

    auto drain = [&]() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            av_frame_unref(best.get());
            av_frame_move_ref(best.get(), frame.get());
            haveFrame = true;
            const int64_t pts = best->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE || pts >= target) {
                reached = true;
                return;
            }
        }
    };

    bool endOfFile = false;
    for (int packets = 0; !reached && packets < kPacketBudget; ++packets) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            endOfFile = true;
            break;
        }
        if (packet->stream_index == streamIndex &&
            avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
        if (clock.elapsed() > kDeadlineMs)
            break;
    }
    if (!reached && endOfFile && avcodec_send_packet(decoder.get(), nullptr) >= 0)
        drain();
    if (!haveFrame)
        return std::nullopt;

    AVRational sampleAspect = best->sample_aspect_ratio;
    if (sampleAspect.num <= 0)
        sampleAspect = stream->sample_aspect_ratio;
    return toImage(best.get(), sampleAspect, uprightRotation(stream));
}

bool VideoPosterFrame::write(const QString& videoPath, const QString& pngPath) {
    const auto image = grab(videoPath);
    if (!image)
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG"))
        return false;
    return AtomicFile::write(pngPath, png).ok();
}

} // namespace plindo
