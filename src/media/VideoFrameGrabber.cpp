/*
 * Opens a local video file within one read deadline and either grabs one picture at a chosen time
 * or checks that any frame decodes. `openVideo` finds the best video stream, rejects sizes beyond
 * `maximumDimension` and opens a decoder. `grab` turns the caller's seconds into stream ticks,
 * seeks back to a key frame, and runs `decodeUntil` until a frame at or after the target comes
 * out. `toImage` then scales that frame to RGB32 within the bounds and turns it upright. The same
 * `ReadDeadline` bounds opening, seeking and decoding.
 */
#include "media/VideoFrameGrabber.h"

#include "media/FFmpeg.h"
#include "media/LocalInput.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <QElapsedTimer>
#include <QFile>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace plindo {

namespace {

// Larger pictures are refused by the decoder instead of being allocated.
constexpr int64_t maximumPixels = int64_t(8192) * 8192;

// An opened video stream with a decoder ready for it.
struct OpenVideo {
    FormatHandle format;
    // Declared after `format`, so the decoder is destroyed before the input it reads from.
    CodecHandle codec;
    // Points into `format`'s stream array and lives only as long as `format`.
    AVStream* stream = nullptr;
};

std::optional<OpenVideo> openVideo(const QString& path, const ReadDeadline& deadline) {
    OpenVideo video;
    video.format = openLocalInput(path, &deadline);
    if (!video.format)
        return std::nullopt;
    AVFormatContext* raw = video.format.get();
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || decoder == nullptr)
        return std::nullopt;
    video.stream = raw->streams[index];
    const AVCodecParameters* parameters = video.stream->codecpar;
    // The stated size is checked before any decoder is allocated.
    if (parameters->width <= 0 || parameters->height <= 0 ||
        parameters->width > VideoFrameGrabber::maximumDimension ||
        parameters->height > VideoFrameGrabber::maximumDimension)
        return std::nullopt;
    video.codec.reset(avcodec_alloc_context3(decoder));
    if (!video.codec || avcodec_parameters_to_context(video.codec.get(), parameters) < 0)
        return std::nullopt;
    av_opt_set_int(video.codec.get(), "max_pixels", maximumPixels, 0);
    // A thread count of 0 lets FFmpeg pick how many threads to use.
    video.codec->thread_count = 0;
    if (avcodec_open2(video.codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    return video;
}

double durationOf(const OpenVideo& video) {
    double duration = 0;
    // The stream's own length comes first. For example, 900000 ticks at a time base of 1/90000
    // give 10 s. Otherwise the file's length is used, counted in AV_TIME_BASE units.
    if (video.stream->duration != AV_NOPTS_VALUE && video.stream->duration > 0)
        duration = video.stream->duration * av_q2d(video.stream->time_base);
    else if (video.format->duration != AV_NOPTS_VALUE && video.format->duration > 0)
        duration = double(video.format->duration) / AV_TIME_BASE;
    return std::isfinite(duration) && duration > 0 ? duration : 0;
}

// Decodes from the current position into `best` until a frame at or after `target` (in the
// stream's time base) decodes, the stream ends (`best` then holds the last frame), or the
// deadline or packet budget runs out. Without a target the first frame ends it. Returns whether
// any frame decoded.
bool decodeUntil(OpenVideo& video, std::optional<int64_t> target, AVFrame* best,
                 const ReadDeadline& deadline) {
    PacketHandle packet(av_packet_alloc());
    FrameHandle frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    bool haveFrame = false;
    bool reached = false;
    auto drain = [&] {
        // `best` keeps only the newest frame. A frame without a time stamp ends the search, since
        // it cannot be compared with the target.
        while (!reached && avcodec_receive_frame(video.codec.get(), frame.get()) >= 0) {
            av_frame_unref(best);
            av_frame_move_ref(best, frame.get());
            haveFrame = true;
            const int64_t pts = best->best_effort_timestamp;
            reached = !target || pts == AV_NOPTS_VALUE || pts >= *target;
        }
    };
    bool endOfFile = false;
    // The budget counts every packet read, other streams' included, which bounds the work on a
    // long run between key frames.
    for (int packets = 0; !reached && packets < VideoFrameGrabber::packetBudget; ++packets) {
        if (av_read_frame(video.format.get(), packet.get()) < 0) {
            endOfFile = true;
            break;
        }
        // A damaged packet is skipped; later ones may still decode.
        if (packet->stream_index == video.stream->index &&
            avcodec_send_packet(video.codec.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
        if (deadline.passed())
            break;
    }
    // At the end of the file a null packet flushes the decoder, so the frames it still buffers
    // come out too.
    if (!reached && endOfFile && avcodec_send_packet(video.codec.get(), nullptr) >= 0)
        drain();
    return haveFrame;
}

// Clockwise degrees (0, 90, 180 or 270) that turn the stored picture upright.
int uprightRotation(const AVStream* stream) {
    double degrees = 0;
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size >= 9 * sizeof(int32_t)) {
        // The display matrix gives counterclockwise degrees, so its angle is negated.
        degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    } else if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        // A "rotate" tag is read as clockwise degrees as it stands.
        degrees = std::atof(tag->value);
    }
    if (!std::isfinite(degrees))
        return 0;
    const int quarter = static_cast<int>(std::lround(degrees / 90.0));
    // Rounds to quarter turns and wraps into 0..270. For example, -90 gives quarter -1, then (-1 %
    // 4 + 4) % 4 = 3, so 270; 450 gives 90.
    return ((quarter % 4) + 4) % 4 * 90;
}

std::optional<QImage> toImage(const AVFrame* frame, AVRational sampleAspect, int rotation,
                              QSize bounds) {
    if (frame->width <= 0 || frame->height <= 0 ||
        frame->width > VideoFrameGrabber::maximumDimension ||
        frame->height > VideoFrameGrabber::maximumDimension || bounds.isEmpty())
        return std::nullopt;
    double displayWidth = frame->width;
    // The sample aspect stretches the width, for example 720 pixels at 32/27 become about 853.
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        displayWidth = displayWidth * sampleAspect.num / sampleAspect.den;
    const double displayHeight = frame->height;
    const bool sideways = rotation == 90 || rotation == 270;
    const double uprightWidth = sideways ? displayHeight : displayWidth;
    const double uprightHeight = sideways ? displayWidth : displayHeight;
    // Never enlarges. The upright size must fit the bounds. For example, 1920x1080 turned 90° in
    // 800x800 bounds is upright 1080x1920, so the scale is min(1, 0.74, 0.417) = 0.417.
    const double scale =
        std::min({1.0, bounds.width() / uprightWidth, bounds.height() / uprightHeight});
    // Sizes are taken before rotation: the example above scales to 800x450, which the turn makes
    // 450x800.
    const int width = std::max(1, static_cast<int>(std::lround(displayWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(displayHeight * scale)));

    ScalerHandle scaler(sws_getContext(frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), width, height,
                                       AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    // swscale's vector code may write a little past a row's end and past the last row, so it
    // scales into a padded buffer that the image then copies from.
    const int stride = FFALIGN(width * 4, 64);
    // The stride is rounded up to 64 bytes, for example 450 × 4 = 1800 becomes 1856, and one spare
    // row plus 64 bytes sits at the end.
    QByteArray buffer(qsizetype(stride) * (height + 1) + 64, Qt::Uninitialized);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(buffer.data()), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <=
        0)
        return std::nullopt;
    // The QImage only wraps `buffer`; converting to RGB32 makes the pixel copy the result keeps.
    QImage image = QImage(reinterpret_cast<const uchar*>(buffer.constData()), width, height, stride,
                          QImage::Format_RGBA8888)
                       .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

std::optional<QImage> VideoFrameGrabber::grab(const QString& path, const FrameTime& time,
                                              QSize bounds) {
    const ReadDeadline deadline(deadlineMs);
    std::optional<OpenVideo> video = openVideo(path, deadline);
    if (!video)
        return std::nullopt;
    // The caller gets the length (0 when unknown) and may decline with no time.
    const std::optional<double> seconds = time(durationOf(*video));
    const double timeBase = av_q2d(video->stream->time_base);
    if (!seconds || !std::isfinite(*seconds) || !(timeBase > 0))
        return std::nullopt;
    const int64_t start =
        video->stream->start_time != AV_NOPTS_VALUE ? video->stream->start_time : 0;
    // Negative seconds are clamped to the stream's start. For example, 2.5 s at 1/90000 from a
    // start of 0 give tick 225000.
    const int64_t target = start + static_cast<int64_t>(std::max(0.0, *seconds) / timeBase);
    // From the key frame before the wanted one; where seeking fails, decoding from the start
    // reaches the same frame.
    if (target > start &&
        av_seek_frame(video->format.get(), video->stream->index, target, AVSEEK_FLAG_BACKWARD) >= 0)
        avcodec_flush_buffers(video->codec.get());
    FrameHandle best(av_frame_alloc());
    if (!best || !decodeUntil(*video, target, best.get(), deadline))
        return std::nullopt;
    // The frame's own sample aspect wins; the stream's is used only when the frame states none.
    AVRational sampleAspect = best->sample_aspect_ratio;
    if (sampleAspect.num <= 0)
        sampleAspect = video->stream->sample_aspect_ratio;
    return toImage(best.get(), sampleAspect, uprightRotation(video->stream), bounds);
}

bool VideoFrameGrabber::decodesAFrame(const QString& path) {
    const ReadDeadline deadline(deadlineMs);
    std::optional<OpenVideo> video = openVideo(path, deadline);
    if (!video)
        return false;
    FrameHandle frame(av_frame_alloc());
    // Without a target the first decoded frame ends the search, and it counts only if it has a
    // positive size.
    return frame && decodeUntil(*video, std::nullopt, frame.get(), deadline) && frame->width > 0 &&
           frame->height > 0;
}

} // namespace plindo
