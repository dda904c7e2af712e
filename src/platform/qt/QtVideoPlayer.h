#pragma once

#include "media/VideoDecodeLoop.h"
#include "media/VideoRenditions.h"
#include "platform/CanvasWindows.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plindo::qt {

// The canvas's looping video: one software decoder (media's decode loop, which also loops without a
// gap or repeat) per player, however many windows show it, and a presenter that paces frames by
// their timestamps and publishes each as the current frame. Each window asks for its pixel size
// while it shows frames, and every frame is converted once per distinct size, straight to that size
// by the cover rule: into the window's own buffer when one window shows that size, or ahead of its
// time on the presenter thread into an image that the windows of that size copy.
//
// Paused, the presenter holds the frame due next and the decoder stops once the queue is full, so
// neither thread runs nor keeps a timer; resuming shows that held frame at once and restarts the
// timing from it.
//
// Threads: the object lives on the main thread, where `frameChanged` is emitted. The decoder thread
// owns the decode loop's FFmpeg objects; the presenter thread converts and publishes, writing the
// stamp under `frameMutex_` (the images are guarded by `renditions_` itself); `stopping_` and
// `paused_` are written under `wakeMutex_` (the condition variable's mutex) and are atomic so that
// a read outside it is sound too.
class FrameLog;

class QtVideoPlayer : public QObject, public CanvasVideoPlayer {
    Q_OBJECT
public:
    enum class Pacing {
        realTime,        // each frame at its timestamp (the product)
        asFastAsDecoded, // no waiting (tests that check the frame sequence, not its timing)
    };

    // One published frame, as the decoder thread reports it to the observer.
    struct FrameEvent {
        qint64 timestampUs = 0; // the frame's own timestamp in the file, microseconds
        int loop = 0;           // 0 on the first pass through the file
        qint64 presentedNs = 0; // steady-clock time at which it became the current frame
        QImage frame;
    };
    using FrameObserver = std::function<void(const FrameEvent&)>;

    explicit QtVideoPlayer(QUrl url, Pacing pacing = Pacing::realTime, QObject* parent = nullptr);
    ~QtVideoPlayer() override;

    void play() override;
    void stop() override;
    // After `pause` returns no frame is published (nor observed) until `resume`.
    void pause() override;
    void resume() override;
    bool isPaused() const { return paused_; }

    // Where a published frame sits in the file: its timestamp and the pass it belongs to.
    struct Stamp {
        qint64 timestampUs = -1;
        int loop = 0;
    };
    // The latest frame for a window of `pixels` size, by the cover rule (null before the first
    // one), with its stamp and a serial number that changes with every new frame. Main thread.
    // A window that paints into its own buffer uses `renderFrame` instead, which copies nothing.
    struct Shown {
        QImage image;
        Stamp stamp;
        quint64 serial = 0;
    };
    Shown currentFrame(QSize pixels);
    // Writes the latest frame into `buffer` (a window's own, 32 bits a pixel) by the cover rule
    // and gives its stamp and serial; false when there is none or the buffer does not fit.
    bool renderFrame(QImage& buffer, Stamp& stamp, quint64& serial);
    // Where the latest frame sits. Any thread.
    Stamp currentStamp() const;
    // The latest frame's serial, 0 before the first. Any thread.
    quint64 currentSerial() const { return renditions_.serial(); }

    // A window starts or stops showing frames at `pixels` size (counted). Main thread.
    void addViewer(QSize pixels) { renditions_.addSize(pixels); }
    void removeViewer(QSize pixels) { renditions_.removeSize(pixels); }
    // Publishes `picture` as the current frame now, as the presenter does at the frame's time
    // (tests drive windows frame by frame through it). Not while playing.
    void showFrame(FrameHandle picture, Stamp stamp);
    // Frame conversions so far: one per frame and distinct window size. For tests.
    int conversions() const { return renditions_.conversions(); }

    // Records pauses and resumes there (may be null). Main thread.
    void setFrameLog(FrameLog* log) { log_ = log; }

    // Called on the decoder thread for every published frame. Set before `play()`.
    void setFrameObserver(FrameObserver observer);

    // How many decoders all players of the process have open now.
    static int openDecoders();

signals:
    // A new current frame; coalesced, so a busy main thread sees only the latest.
    void frameChanged();

private:
    using Pending = VideoDecodeLoop::Frame;
    void run();
    // The presenter thread: converts, paces and publishes queued frames until stopped or until
    // the decoder is done and the queue is empty.
    void presentFrames(std::deque<Pending>& queue, const bool& decoderDone);
    // Waits until `deadline` or until stopped; while paused the deadline does not count. Returns
    // false when stopped; sets `resumed` when a pause happened meanwhile.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline, bool& resumed);
    // Makes `frame` the current one unless paused (then it waits for `resume`); false when stopped.
    bool publish(VideoRenditions::Prepared frame, Stamp stamp, QImage observed, bool& resumed);
    // Makes `frame` the current one and tells the windows and the observer (`observed` is the
    // frame at its own size, made only when there is an observer).
    void announce(VideoRenditions::Prepared frame, Stamp stamp, QImage observed);

    const QUrl url_;
    const Pacing pacing_;
    FrameObserver observer_;

    VideoRenditions renditions_;
    mutable QMutex frameMutex_;
    Stamp currentStamp_;
    FrameLog* log_ = nullptr;
    std::atomic<bool> notifyPending_{false};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::thread thread_;
};

} // namespace plindo::qt
