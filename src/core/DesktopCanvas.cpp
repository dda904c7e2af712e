#include "core/DesktopCanvas.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace plindo {

DesktopCanvas::DesktopCanvas(Screens& screens, CanvasWindowFactory& windows, ImageLoading& images,
                             QObject* parent)
    : QObject(parent), screens_(screens), windowFactory_(windows), images_(images) {}

DesktopCanvas::~DesktopCanvas() {
    // Windows first: they show the player's frames.
    removeAllWindows();
    stopPlayback();
}

int DesktopCanvas::decodeSize() const {
    double largest = 0;
    for (const Display& display : screens_.screens())
        largest = std::max(largest,
                           std::max(display.frame.width(), display.frame.height()) * display.scale);
    return static_cast<int>(std::max(largest, double(minimumDecodeSize)));
}

void DesktopCanvas::show(const DesktopSource& source) {
    const qint64 generation = ++generation_;
    if (source.isVideo()) {
        removeAllWindows();
        stopPlayback();
        player_ = windowFactory_.createVideoPlayer(source.url());
        content_ = source;
        image_ = QImage();
        if (player_)
            player_->play();
        reconcile();
        attachObserver();
        return;
    }

    QPointer<DesktopCanvas> self(this);
    images_.load(source.url(), decodeSize(),
                 [self, generation, source](std::optional<QImage> image) {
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

void DesktopCanvas::stopPlayback() {
    if (!player_)
        return;
    player_->stop();
    player_.reset();
}

void DesktopCanvas::removeAllWindows() {
    for (auto& [number, window] : windowsByDisplay_)
        window->orderOut();
    windowsByDisplay_.clear();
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
        if (!window)
            continue;
        window->orderFront();
        windowsByDisplay_[number] = std::move(window);
    }
    for (auto it = windowsByDisplay_.begin(); it != windowsByDisplay_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->orderOut();
        it = windowsByDisplay_.erase(it);
    }
}

} // namespace plindo
