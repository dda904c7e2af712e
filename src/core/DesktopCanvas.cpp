/*
 * Keeps one canvas window per numbered display showing the current image or video, and feeds video
 * frames only to displays someone can see. `show` picks the content: a video takes effect at once,
 * while an image waits for an asynchronous decode that `generation_` can overrule. `reconcile` and
 * `rebuildForCurrentScreens` match the windows to `screens_`. `applyVisibility` then sets which
 * windows receive frames and pauses the shared player when none do. `receiving_` and
 * `videoPaused_` record what the windows and the player were last told, so every path that drops
 * windows or the player clears them.
 */
#include "core/DesktopCanvas.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace plindo {

DesktopCanvas::DesktopCanvas(Screens& screens, CanvasWindowFactory& windows, ImageLoading& images,
                             DisplayVisibility* visibility, QObject* parent)
    : QObject(parent), screens_(screens), windowFactory_(windows), images_(images),
      visibility_(visibility) {
    if (visibility_)
        connect(visibility_, &DisplayVisibility::changed, this, &DesktopCanvas::applyVisibility);
}

DesktopCanvas::~DesktopCanvas() {
    // Windows first: they show the player's frames.
    removeAllWindows();
    // The player stops only after its windows are gone, matching the member order in which windows
    // are destroyed before the player.
    stopPlayback();
}

int DesktopCanvas::decodeSize() const {
    double largest = 0;
    for (const Display& display : screens_.screens())
        largest = std::max(largest,
                           std::max(display.frame.width(), display.frame.height()) * display.scale);
    // A 2560x1440 display at scale 2 gives 5120. A lone 1280x800 display at scale 1 gives 1280,
    // which is raised to the 1800 floor.
    return static_cast<int>(std::max(largest, double(minimumDecodeSize)));
}

void DesktopCanvas::show(const DesktopSource& source) {
    // Bumping the generation makes any decode still pending from an earlier call find a mismatch
    // and drop its result.
    const qint64 generation = ++generation_;
    if (source.isVideo()) {
        removeAllWindows();
        stopPlayback();
        player_ = windowFactory_.createVideoPlayer(source.url());
        videoPaused_ = false;
        content_ = source;
        image_ = QImage();
        if (player_)
            player_->play();
        // With `player_` set, new windows are video windows. The closing `applyVisibility` may
        // pause the just-started player if nobody is looking.
        reconcile();
        attachObserver();
        return;
    }

    QPointer<DesktopCanvas> self(this);
    images_.load(source.url(), decodeSize(),
                 [self, generation, source](std::optional<QImage> image) {
                     // A failed decode, a destroyed canvas, or a newer `show` or `tearDown` leaves
                     // the current windows as they are.
                     if (!self || !image || self->generation_ != generation)
                         return;
                     self->removeAllWindows();
                     self->stopPlayback();
                     self->content_ = source;
                     self->image_ = std::move(*image);
                     self->reconcile();
                     self->attachObserver();
                 });
}

void DesktopCanvas::reconcile() {
    if (!content_)
        return;
    rebuildForCurrentScreens();
    attachObserver();
}

void DesktopCanvas::tearDown() {
    // Invalidates pending image decodes. The screen observer is cut so that display changes
    // rebuild nothing while idle.
    ++generation_;
    if (screenObserver_) {
        disconnect(screenObserver_);
        screenObserver_ = {};
    }
    content_.reset();
    image_ = QImage();
    removeAllWindows();
    stopPlayback();
}

QList<quint32> DesktopCanvas::displaysWithWindows() const {
    QList<quint32> numbers;
    for (const auto& entry : windowsByDisplay_)
        numbers.append(entry.first);
    return numbers;
}

QList<quint32> DesktopCanvas::displaysReceivingFrames() const {
    QList<quint32> numbers;
    for (const auto& entry : windowsByDisplay_)
        if (receiving_.contains(entry.first))
            numbers.append(entry.first);
    return numbers;
}

void DesktopCanvas::setVideoPausing(VideoPausing pausing) {
    if (pausing_ == pausing)
        return;
    pausing_ = pausing;
    applyVisibility();
}

void DesktopCanvas::applyVisibility() {
    if (!player_)
        return;
    // Lock, sleep, or battery when so set pause every display. With no visibility source, every
    // display counts as seen.
    const bool nobodyLooks = visibility_ && (visibility_->isLocked() || visibility_->isAsleep() ||
                                             (pausing_.onBattery && visibility_->isOnBattery()));
    const QSet<quint32> covered =
        visibility_ && pausing_.whenCovered ? visibility_->coveredDisplays() : QSet<quint32>();
    QSet<quint32> receiving;
    for (auto& [number, window] : windowsByDisplay_) {
        const bool receives = !nobodyLooks && !covered.contains(number);
        if (receives)
            receiving.insert(number);
        // Only changes reach the window: a window told again would repaint for nothing.
        if (receives != receiving_.contains(number))
            window->setReceivesFrames(receives);
    }
    receiving_ = receiving;
    // The player is told last, so that the first frame after a resume finds its windows
    // listening.
    const bool pause = receiving_.isEmpty();
    if (pause == videoPaused_)
        return;
    videoPaused_ = pause;
    if (pause)
        player_->pause();
    else
        player_->resume();
}

void DesktopCanvas::stopPlayback() {
    receiving_.clear();
    videoPaused_ = false;
    if (!player_)
        return;
    player_->stop();
    player_.reset();
}

void DesktopCanvas::removeAllWindows() {
    for (auto& [number, window] : windowsByDisplay_)
        window->orderOut();
    windowsByDisplay_.clear();
    receiving_.clear();
}

void DesktopCanvas::attachObserver() {
    if (screenObserver_)
        return;
    screenObserver_ = connect(&screens_, &Screens::screensChanged, this, [this] { reconcile(); });
}

void DesktopCanvas::rebuildForCurrentScreens() {
    if (!content_)
        return;
    QSet<quint32> present;
    for (const Display& display : screens_.screens()) {
        // A display without a number gets no window, and it is not counted as present below.
        if (!display.number)
            continue;
        const quint32 number = *display.number;
        present.insert(number);
        auto found = windowsByDisplay_.find(number);
        if (found != windowsByDisplay_.end()) {
            CanvasWindow& window = *found->second;
            if (window.frame() != display.frame)
                window.setFrame(display.frame);
            window.orderFront();
            continue;
        }
        std::unique_ptr<CanvasWindow> window =
            player_ ? windowFactory_.createVideoWindow(display, *player_)
                    : windowFactory_.createImageWindow(display, image_);
        // A display the factory gives no window stays bare. It is not in the map, so the next
        // reconcile tries again.
        if (!window)
            continue;
        window->orderFront();
        windowsByDisplay_[number] = std::move(window);
        if (player_)
            receiving_.insert(number);
    }
    for (auto it = windowsByDisplay_.begin(); it != windowsByDisplay_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        // Windows for displays that are gone are hidden and dropped together with their receiving
        // mark.
        it->second->orderOut();
        receiving_.remove(it->first);
        it = windowsByDisplay_.erase(it);
    }
    // For an image there is no player, so this returns at once.
    applyVisibility();
}

} // namespace plindo
