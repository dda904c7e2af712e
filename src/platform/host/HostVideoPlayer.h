#pragma once

#include "platform/CanvasWindows.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plindo::host {

// The canvas's looping video: one software decoder thread per player, however many windows show
// it. It decodes, paces frames by their timestamps and publishes each as the current frame, which
// every window reads (the QImage is shared, not copied). At the end it drains the decoder, seeks
// back to the first frame and goes on with the timeline, so the loop point shows neither an empty,
// black nor repeated frame. Sound is never decoded.
//
// Paused, the presenter holds the frame due next and the decoder stops once the queue is full, so
// neither thread runs nor keeps a timer; resuming shows that held frame at once and restarts the
// timing from it.
//
// Threads: the object lives on the main thread, where `frameChanged` is emitted. The decoder thread
// owns every FFmpeg object and writes `current_` under `frameMutex_`; `stopping_` and `paused_` are
// written under `wakeMutex_` (the condition variable's mutex) and are atomic so that a read
// outside it is sound too.
class HostFrameLog;

class HostVideoPlayer : public QObject, public CanvasVideoPlayer {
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

    explicit HostVideoPlayer(QUrl url, Pacing pacing = Pacing::realTime, QObject* parent = nullptr);
    ~HostVideoPlayer() override;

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
    // The latest frame (null before the first one) and, if asked, its stamp. Any thread.
    QImage currentFrame(Stamp* stamp = nullptr) const;

    // Records pauses and resumes there (may be null). Main thread.
    void setFrameLog(HostFrameLog* log) { log_ = log; }

    // Called on the decoder thread for every published frame. Set before `play()`.
    void setFrameObserver(FrameObserver observer);

    // How many decoders all players of the process have open now.
    static int openDecoders();

signals:
    // A new current frame; coalesced, so a busy main thread sees only the latest.
    void frameChanged();

private:
    struct Pending;
    void run();
    // The presenter thread: converts, paces and publishes queued frames until stopped or until
    // the decoder is done and the queue is empty.
    void presentFrames(std::deque<Pending>& queue, const bool& decoderDone);
    // Waits until `deadline` or until stopped; while paused the deadline does not count. Returns
    // false when stopped; sets `resumed` when a pause happened meanwhile.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline, bool& resumed);
    // Makes `frame` the current one unless paused (then it waits for `resume`); false when stopped.
    bool publish(const QImage& frame, qint64 timestampUs, int loop, bool& resumed);

    const QUrl url_;
    const Pacing pacing_;
    FrameObserver observer_;

    mutable QMutex frameMutex_;
    QImage current_;
    Stamp currentStamp_;
    HostFrameLog* log_ = nullptr;
    std::atomic<bool> notifyPending_{false};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::thread thread_;
};

} // namespace plindo::host
