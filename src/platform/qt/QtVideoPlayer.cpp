#include "platform/qt/QtVideoPlayer.h"

#include "platform/qt/FrameLog.h"

#include <deque>

namespace plindo::qt {

namespace {

using Clock = std::chrono::steady_clock;
// A frame this late means the process was stalled (suspended, swapped): restart the timing from
// the current frame instead of racing through every late frame.
constexpr std::chrono::milliseconds resyncAfter{250};
// Frames decoded ahead of the one on screen: enough to cover the seek and the decoder's refill at
// the loop point (about a third of a second at 30 fps), few enough to keep memory small.
constexpr size_t queuedFrames = 10;
constexpr size_t preroll = 4;

} // namespace

QtVideoPlayer::QtVideoPlayer(QUrl url, Pacing pacing, QObject* parent)
    : QObject(parent), url_(std::move(url)), pacing_(pacing) {}

QtVideoPlayer::~QtVideoPlayer() {
    stop();
}

void QtVideoPlayer::play() {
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

void QtVideoPlayer::stop() {
    {
        std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void QtVideoPlayer::pause() {
    {
        std::lock_guard lock(wakeMutex_);
        if (paused_)
            return;
        paused_ = true;
    }
    if (log_) {
        const Stamp last = currentStamp();
        log_->write(
            QStringLiteral("decoder paused after %1 %2").arg(last.loop).arg(last.timestampUs));
    }
}

void QtVideoPlayer::resume() {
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

QtVideoPlayer::Shown QtVideoPlayer::currentFrame(QSize pixels) {
    QMutexLocker lock(&frameMutex_);
    const VideoRenditions::Current current = renditions_.current(pixels);
    return Shown{current.image, currentStamp_, current.serial};
}

bool QtVideoPlayer::renderFrame(QImage& buffer, Stamp& stamp, quint64& serial) {
    QMutexLocker lock(&frameMutex_);
    serial = renditions_.renderInto(buffer);
    stamp = currentStamp_;
    return serial != 0;
}

QtVideoPlayer::Stamp QtVideoPlayer::currentStamp() const {
    QMutexLocker lock(&frameMutex_);
    return currentStamp_;
}

void QtVideoPlayer::showFrame(FrameHandle picture, Stamp stamp) {
    VideoRenditions::Prepared prepared = renditions_.prepare(std::move(picture));
    QImage observed = observer_ ? renditions_.atPictureSize(prepared) : QImage();
    announce(std::move(prepared), stamp, std::move(observed));
}

void QtVideoPlayer::setFrameObserver(FrameObserver observer) {
    observer_ = std::move(observer);
}

int QtVideoPlayer::openDecoders() {
    return VideoDecodeLoop::openDecoders();
}

bool QtVideoPlayer::sleepUntil(Clock::time_point deadline, bool& resumed) {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_until(lock, deadline, [this] { return stopping_ || paused_; });
    if (paused_) {
        wake_.wait(lock, [this] { return stopping_ || !paused_; });
        resumed = true;
    }
    return !stopping_;
}

bool QtVideoPlayer::publish(VideoRenditions::Prepared frame, Stamp stamp, QImage observed,
                            bool& resumed) {
    // Under the wake mutex, so that a `pause` that has returned holds back every later frame.
    std::unique_lock lock(wakeMutex_);
    if (paused_) {
        wake_.wait(lock, [this] { return stopping_ || !paused_; });
        resumed = true;
    }
    if (stopping_)
        return false;
    announce(std::move(frame), stamp, std::move(observed));
    return true;
}

void QtVideoPlayer::announce(VideoRenditions::Prepared frame, Stamp stamp, QImage observed) {
    {
        QMutexLocker frameLock(&frameMutex_);
        renditions_.show(std::move(frame));
        currentStamp_ = stamp;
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
            stamp.timestampUs, stamp.loop,
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count(),
            std::move(observed)});
    }
}

void QtVideoPlayer::presentFrames(std::deque<Pending>& queue, const bool& decoderDone) {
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
        VideoRenditions::Prepared prepared = renditions_.prepare(std::move(next.picture));
        QImage observed = observer_ ? renditions_.atPictureSize(prepared) : QImage();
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
        if (!publish(std::move(prepared), Stamp{next.timestampUs, next.loop}, std::move(observed),
                     resumed))
            return;
        if (resumed)
            origin = Clock::now() - timeline;
    }
}

void QtVideoPlayer::run() {
    // Local files only: the canvas never streams.
    if (!url_.isLocalFile())
        return;
    // Decoded frames wait here for the presenter thread, so that the decoder can run ahead: at the
    // loop point it drains, seeks and refills its threads while the presenter is still showing
    // the frames it decoded before. Guarded by `wakeMutex_`.
    std::deque<Pending> queue;
    bool decoderDone = false;
    std::thread presenter([&] { presentFrames(queue, decoderDone); });
    VideoDecodeLoop::run(
        url_.toLocalFile(),
        [&](Pending frame) {
            std::unique_lock lock(wakeMutex_);
            wake_.wait(lock, [&] { return stopping_ || queue.size() < queuedFrames; });
            if (stopping_)
                return false;
            queue.push_back(std::move(frame));
            lock.unlock();
            wake_.notify_all();
            return true;
        },
        [this] {
            std::lock_guard lock(wakeMutex_);
            return bool(stopping_);
        });
    {
        std::lock_guard lock(wakeMutex_);
        decoderDone = true;
    }
    wake_.notify_all();
    presenter.join();
}

} // namespace plindo::qt
