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
// Threads: the object lives on the main thread, where `frameChanged` is emitted. The decoder thread
// owns every FFmpeg object and writes `current_` under `frameMutex_`; `stopping_` is shared under
// `wakeMutex_`.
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

    // The latest frame (null before the first one). Any thread.
    QImage currentFrame() const;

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
    // Waits until `deadline` or until stopped; returns false when stopped.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline);
    void publish(QImage frame);

    const QUrl url_;
    const Pacing pacing_;
    FrameObserver observer_;

    mutable QMutex frameMutex_;
    QImage current_;
    std::atomic<bool> notifyPending_{false};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace plindo::host
