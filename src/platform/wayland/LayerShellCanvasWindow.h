#pragma once

#include "platform/CanvasWindows.h"

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <functional>
#include <memory>

namespace plindo::qt {
class QtCanvasWindow;
}

namespace plindo::wayland {

class LayerShell;
class LayerSurface;

// A canvas window on a wlroots compositor: the Qt canvas window (which draws the picture or the
// movie's frames exactly as on X11) given the layer shell's background role on one output,
// anchored to every edge with the compositor's size, taking no keyboard and no pointer. The
// compositor keeps such a surface below every window, on every workspace, out of task lists.
//
// Qt hides nothing of a layer surface: hiding its window destroys the wl_surface, so `orderOut`
// destroys the window and the role, and `orderFront` makes both again. The window is shown only
// once the compositor has configured the surface. The output is the screen this window was made
// for (Qt's own idea of a window's screen is wrong until the surface enters the output). Main
// thread only.
class LayerShellCanvasWindow : public QObject, public CanvasWindow {
    Q_OBJECT
public:
    using MakeWindow = std::function<std::unique_ptr<qt::QtCanvasWindow>()>;

    // `shown` runs each time the surface comes on screen.
    LayerShellCanvasWindow(LayerShell& shell, QScreen* screen, const QRectF& frame,
                           MakeWindow makeWindow, std::function<void()> shown = {});
    ~LayerShellCanvasWindow() override;

    QRectF frame() const override { return frame_; }
    // The compositor sizes the surface to its output; the frame is only remembered.
    void setFrame(const QRectF& frame) override { frame_ = frame; }
    void orderFront() override;
    void orderOut() override;
    void setReceivesFrames(bool receives) override;

    // Whether the surface is on screen (configured and shown). For tests and logs.
    bool isShown() const;

private:
    void map();
    void unmap();
    void configure(QSize size);

    LayerShell& shell_;
    QPointer<QScreen> screen_;
    QRectF frame_;
    MakeWindow makeWindow_;
    std::function<void()> shown_;
    bool receivesFrames_ = true;
    // Destroyed in this order: the role before the window whose surface it names.
    std::unique_ptr<qt::QtCanvasWindow> window_;
    std::unique_ptr<LayerSurface> layer_;
};

} // namespace plindo::wayland
