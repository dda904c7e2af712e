#include "platform/host/HostVideoPlayer.h"

#include "media/FFmpegHandles.h"
#include "platform/host/HostFrameLog.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <deque>
#include <memory>
#include <vector>

namespace plindo::host {

namespace {

std::atomic<int> openDecoderCount{0};

using Clock = std::chrono::steady_clock;
constexpr AVRational microseconds{1, 1000000};
// A frame this late means the process was stalled (suspended, swapped): restart the timing from
// the current frame instead of racing through every late frame.
constexpr std::chrono::milliseconds resyncAfter{250};
// Frames decoded ahead of the one on screen: enough to cover the seek and the decoder's refill at
// the loop point (about a third of a second at 30 fps), few enough to keep memory small.
constexpr size_t queuedFrames = 10;
constexpr size_t preroll = 4;

using FormatCloser = plindo::FormatCloser;
using CodecCloser = plindo::CodecFreer;
using PacketFree = plindo::PacketFreer;
using FrameFree = plindo::FrameFreer;
using ScalerFree = plindo::ScalerFreer;

struct OpenDecoder {
    OpenDecoder() { ++openDecoderCount; }
    ~OpenDecoder() { --openDecoderCount; }
    OpenDecoder(const OpenDecoder&) = delete;
    OpenDecoder& operator=(const OpenDecoder&) = delete;
};

// Converts decoded frames to RGB32 images, reusing the buffers no window holds any more (a new
// 8 MB allocation per 1080p frame would cost page faults on every frame).
class FrameConverter {
public:
    QImage convert(const AVFrame* frame) {
        const int w = frame->width;
        const int h = frame->height;
        SwsContext* next =
            sws_getCachedContext(scaler_.release(), w, h, AVPixelFormat(frame->format), w, h,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        scaler_.reset(next);
        if (!scaler_)
            return {};
        const int colorspace = frame->colorspace == AVCOL_SPC_UNSPECIFIED
                                   ? (h >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601)
                                   : int(frame->colorspace);
        const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        if (scaler_.get() != configured_ || colorspace != colorspace_ || fullRange != fullRange_) {
            sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(colorspace), fullRange,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            configured_ = scaler_.get();
            colorspace_ = colorspace;
            fullRange_ = fullRange;
        }
        // Written through the pool's own reference: while it is the only one, bits() does not
        // copy the buffer.
        QImage& target = freeBuffer(QSize(w, h));
        uint8_t* dst[4] = {target.bits(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {int(target.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler_.get(), frame->data, frame->linesize, 0, h, dst, dstStride);
        return target;
    }

private:
    QImage& freeBuffer(QSize size) {
        for (QImage& buffer : buffers_) {
            if (buffer.size() == size && buffer.isDetached())
                return buffer;
        }
        if (buffers_.size() < 4) {
            buffers_.emplace_back(size, QImage::Format_RGB32);
            return buffers_.back();
        }
        QImage& replaced = buffers_[next_++ % buffers_.size()];
        replaced = QImage(size, QImage::Format_RGB32);
        return replaced;
    }

    std::unique_ptr<SwsContext, ScalerFree> scaler_;
    const SwsContext* configured_ = nullptr;
    int colorspace_ = -1;
    int fullRange_ = -1;
    std::vector<QImage> buffers_;
    size_t next_ = 0;
};

} // namespace

HostVideoPlayer::HostVideoPlayer(QUrl url, Pacing pacing, QObject* parent)
    : QObject(parent), url_(std::move(url)), pacing_(pacing) {}

HostVideoPlayer::~HostVideoPlayer() {
    stop();
}

void HostVideoPlayer::play() {
    if (thread_.joinable()) {
        std::lock_guard lock(wakeMutex_);
        if (!stopping_)
            return; // already playing
    }
    stop();
    {
        std::lock_guard lock(wakeMutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void HostVideoPlayer::stop() {
    {
        std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void HostVideoPlayer::pause() {
    {
        std::lock_guard lock(wakeMutex_);
        if (paused_)
            return;
        paused_ = true;
    }
    if (log_) {
        Stamp last;
        currentFrame(&last);
        log_->write(
            QStringLiteral("decoder paused after %1 %2").arg(last.loop).arg(last.timestampUs));
    }
}

void HostVideoPlayer::resume() {
    {
        std::lock_guard lock(wakeMutex_);
        if (!paused_)
            return;
        paused_ = false;
    }
    wake_.notify_all();
    if (log_)
        log_->write(QStringLiteral("decoder resumed"));
}

QImage HostVideoPlayer::currentFrame(Stamp* stamp) const {
    QMutexLocker lock(&frameMutex_);
    if (stamp)
        *stamp = currentStamp_;
    return current_;
}

void HostVideoPlayer::setFrameObserver(FrameObserver observer) {
    observer_ = std::move(observer);
}

int HostVideoPlayer::openDecoders() {
    return openDecoderCount;
}

bool HostVideoPlayer::sleepUntil(Clock::time_point deadline, bool& resumed) {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_until(lock, deadline, [this] { return stopping_ || paused_; });
    if (paused_) {
        wake_.wait(lock, [this] { return stopping_ || !paused_; });
        resumed = true;
    }
    return !stopping_;
}

bool HostVideoPlayer::publish(const QImage& frame, qint64 timestampUs, int loop, bool& resumed) {
    // Under the wake mutex, so that a `pause` that has returned holds back every later frame.
    std::unique_lock lock(wakeMutex_);
    if (paused_) {
        wake_.wait(lock, [this] { return stopping_ || !paused_; });
        resumed = true;
    }
    if (stopping_)
        return false;
    {
        QMutexLocker frameLock(&frameMutex_);
        current_ = frame;
        currentStamp_ = Stamp{timestampUs, loop};
    }
    if (!notifyPending_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                notifyPending_ = false;
                emit frameChanged();
            },
            Qt::QueuedConnection);
    }
    if (observer_) {
        observer_(FrameEvent{
            timestampUs, loop,
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count(),
            frame});
    }
    return true;
}

// One decoded frame waiting for its time.
struct HostVideoPlayer::Pending {
    std::unique_ptr<AVFrame, FrameFree> frame;
    int64_t timestampUs = 0;
    int64_t timelineUs = 0; // position on the endless timeline of all passes
    int loop = 0;
};

void HostVideoPlayer::presentFrames(std::deque<Pending>& queue, const bool& decoderDone) {
    FrameConverter converter;
    bool clockStarted = false;
    Clock::time_point origin;
    for (;;) {
        Pending next;
        {
            std::unique_lock lock(wakeMutex_);
            // Before the first frame, let the decoder get ahead (its threads fill up with the
            // first frames) so that the second frame is not late.
            const size_t wanted = clockStarted ? 1 : preroll;
            wake_.wait(lock, [&] { return stopping_ || queue.size() >= wanted || decoderDone; });
            if (stopping_ || queue.empty())
                return;
            next = std::move(queue.front());
            queue.pop_front();
        }
        wake_.notify_all();

        // Convert first: the work is done while the previous frame is still on screen.
        QImage image = converter.convert(next.frame.get());
        next.frame.reset();
        if (image.isNull())
            continue;
        // After a pause the held frame is shown at once and the timing restarts from it.
        bool resumed = false;
        const auto timeline = std::chrono::microseconds(next.timelineUs);
        if (pacing_ == Pacing::realTime) {
            const auto now = Clock::now();
            if (!clockStarted || now - (origin + timeline) > resyncAfter) {
                origin = now - timeline;
                clockStarted = true;
            }
            if (!sleepUntil(origin + timeline, resumed))
                return;
        }
        clockStarted = true;
        if (!publish(image, next.timestampUs, next.loop, resumed))
            return;
        if (resumed)
            origin = Clock::now() - timeline;
    }
}

void HostVideoPlayer::run() {
    // Local files only: the canvas never streams, and FFmpeg would otherwise follow any protocol.
    if (!url_.isLocalFile())
        return;
    const QByteArray path = QFile::encodeName(url_.toLocalFile());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawFormat = nullptr;
    const int opened = avformat_open_input(&rawFormat, path.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return;
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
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
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return;
    decoder->thread_count = 0; // as many as the machine has
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    OpenDecoder counted;

    const AVRational timeBase = stream->time_base;
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const int64_t nominalDurationUs =
        rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), microseconds) : 33333;
    const int64_t startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());

    // Decoded frames wait here for the presenter thread, so that the decoder can run ahead: at the
    // loop point it drains, seeks and refills its threads while the presenter is still showing
    // the frames it decoded before. Guarded by `wakeMutex_`.
    std::deque<Pending> queue;
    bool decoderDone = false;
    std::thread presenter([&] { presentFrames(queue, decoderDone); });
    struct JoinPresenter {
        HostVideoPlayer* self;
        std::thread& thread;
        bool& done;
        ~JoinPresenter() {
            {
                std::lock_guard lock(self->wakeMutex_);
                done = true;
            }
            self->wake_.notify_all();
            thread.join();
        }
    } joinPresenter{this, presenter, decoderDone};

    int loop = 0;
    int framesThisLoop = 0;
    int64_t firstUs = AV_NOPTS_VALUE; // timestamp of the file's first frame
    int64_t endUs = AV_NOPTS_VALUE;   // where the file's last frame ends
    int64_t lastUs = AV_NOPTS_VALUE;  // previous frame's timestamp in this pass
    int64_t loopOffsetUs = 0;         // timeline length of the passes already played

    // Places one decoded frame on the timeline and queues it; false when stopped.
    auto enqueue = [&](AVFrame* decoded) {
        int64_t ts = decoded->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = decoded->pts;
        const int64_t us = ts != AV_NOPTS_VALUE       ? av_rescale_q(ts, timeBase, microseconds)
                           : lastUs != AV_NOPTS_VALUE ? lastUs + nominalDurationUs
                                                      : 0;
        if (firstUs == AV_NOPTS_VALUE)
            firstUs = us;
        // After the seek back, frames before the first one (or repeats of the pass's last) are
        // decoding leftovers: showing them would repeat a frame.
        if (us < firstUs || (lastUs != AV_NOPTS_VALUE && us <= lastUs))
            return true;
        const int64_t durationUs = decoded->pkt_duration > 0
                                       ? av_rescale_q(decoded->pkt_duration, timeBase, microseconds)
                                       : nominalDurationUs;
        lastUs = us;
        if (endUs == AV_NOPTS_VALUE || us + durationUs > endUs)
            endUs = us + durationUs;
        ++framesThisLoop;

        Pending pending{std::unique_ptr<AVFrame, FrameFree>(av_frame_alloc()), us,
                        us - firstUs + loopOffsetUs, loop};
        av_frame_move_ref(pending.frame.get(), decoded);
        std::unique_lock lock(wakeMutex_);
        wake_.wait(lock, [&] { return stopping_ || queue.size() < queuedFrames; });
        if (stopping_)
            return false;
        queue.push_back(std::move(pending));
        lock.unlock();
        wake_.notify_all();
        return true;
    };
    auto receiveAll = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const bool go = enqueue(frame.get());
            av_frame_unref(frame.get());
            if (!go)
                return false;
        }
        return true;
    };

    for (;;) {
        {
            std::lock_guard lock(wakeMutex_);
            if (stopping_)
                return;
        }
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // The end (or an unreadable tail): show what the decoder still holds, then start
            // the next pass where this one's last frame ends.
            avcodec_send_packet(decoder.get(), nullptr);
            if (!receiveAll())
                return;
            if (framesThisLoop == 0)
                return; // nothing decodable: a file that never shows a frame is not looped
            loopOffsetUs += endUs - firstUs;
            ++loop;
            framesThisLoop = 0;
            lastUs = AV_NOPTS_VALUE;
            if (av_seek_frame(format.get(), streamIndex, startTs, AVSEEK_FLAG_BACKWARD) < 0)
                return;
            avcodec_flush_buffers(decoder.get());
            continue;
        }
        if (packet->stream_index == streamIndex) {
            avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (!receiveAll())
                return;
        } else {
            av_packet_unref(packet.get());
        }
    }
}

} // namespace plindo::host
