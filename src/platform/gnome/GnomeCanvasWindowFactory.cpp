/*
 * Turns the canvas's per-display windows into announcements to the GNOME Shell service. Each
 * Window wraps a place made by NoCanvasWindowFactory and counts itself in the shared Shown tally
 * between orderFront and orderOut. Every change to that tally calls back into the factory, which
 * announces the shown choice while the tally is above zero and an empty URL once it reaches zero.
 * handOver and takeBack announce through the same rule, and the service drops repeats of its last
 * announcement.
 */
#include "platform/gnome/GnomeCanvasWindowFactory.h"

#include "platform/gnome/GnomeShellService.h"

#include <QPointer>

namespace plindo::gnome {

// A display's place in the canvas: counts as shown between `orderFront` and `orderOut` or its end.
class GnomeCanvasWindowFactory::Window : public CanvasWindow {
public:
    Window(std::unique_ptr<CanvasWindow> place, std::shared_ptr<Shown> shown,
           std::function<void()> changed)
        : place_(std::move(place)), shown_(std::move(shown)), changed_(std::move(changed)) {}
    // Destroying a shown window takes it out of the tally, so the last one to go withdraws the
    // choice.
    ~Window() override { orderOut(); }
    QRectF frame() const override { return place_->frame(); }
    void setFrame(const QRectF& frame) override { place_->setFrame(frame); }
    void orderFront() override {
        // The flag keeps repeated calls from counting a window twice. With two displays in front
        // the tally is 2, and it reaches 0 only after both leave.
        if (front_)
            return;
        front_ = true;
        ++shown_->windows;
        changed_();
    }
    void orderOut() override {
        if (!front_)
            return;
        front_ = false;
        --shown_->windows;
        changed_();
    }
    void setReceivesFrames(bool receives) override { place_->setReceivesFrames(receives); }

private:
    std::unique_ptr<CanvasWindow> place_;
    std::shared_ptr<Shown> shown_;
    std::function<void()> changed_;
    bool front_ = false;
};

GnomeCanvasWindowFactory::GnomeCanvasWindowFactory(GnomeShellService& service,
                                                   std::function<Choice()> shownChoice)
    : service_(service), shown_(std::make_shared<Shown>()), shownChoice_(std::move(shownChoice)),
      alive_(std::make_shared<bool>(true)) {}

GnomeCanvasWindowFactory::~GnomeCanvasWindowFactory() = default;

std::unique_ptr<CanvasWindow>
GnomeCanvasWindowFactory::window(std::unique_ptr<CanvasWindow> place) {
    // The callback may run after the service or the factory is gone; the QPointer and the weak
    // lock make it do nothing then.
    QPointer<GnomeShellService> service(&service_);
    std::weak_ptr<bool> factory = alive_;
    return std::make_unique<Window>(std::move(place), shown_, [this, service, factory] {
        if (service && factory.lock())
            announce(shownChoice_());
    });
}

std::unique_ptr<CanvasWindow> GnomeCanvasWindowFactory::createImageWindow(const Display& display,
                                                                          const QImage& image) {
    return window(places_.createImageWindow(display, image));
}

std::unique_ptr<CanvasWindow>
GnomeCanvasWindowFactory::createVideoWindow(const Display& display, CanvasVideoPlayer& player) {
    return window(places_.createVideoWindow(display, player));
}

std::unique_ptr<CanvasVideoPlayer> GnomeCanvasWindowFactory::createVideoPlayer(const QUrl& url) {
    // The renderer plays the movie and pauses it itself when the extension says nobody sees it.
    return places_.createVideoPlayer(url);
}

Result<void> GnomeCanvasWindowFactory::handOver(const QUrl& url, bool video) {
    // This goes through the tally rule, so with no window shown it sends an empty URL rather than
    // `url`.
    announce({url, video});
    return Result<void>::success();
}

void GnomeCanvasWindowFactory::takeBack() {
    announce(shownChoice_());
}

void GnomeCanvasWindowFactory::announce(const Choice& choice) {
    if (shown_->windows > 0)
        service_.setDesktop(choice.url, choice.video);
    else
        service_.setDesktop(QUrl(), false);
}

} // namespace plindo::gnome
