/*
 * Puts a Qt canvas window on the layer shell's background layer. `map` creates the Qt window,
 * gives its wl_surface a layer role on the screen's wl_output and commits it empty; the
 * compositor's configure then sizes and shows it, and `unmap` drops the role and the window
 * together. `orderFront` maps only when no window exists, and a closed event unmaps through the
 * event queue.
 */
#include "platform/wayland/LayerShellCanvasWindow.h"

#include "platform/qt/QtCanvasWindow.h"
#include "platform/wayland/LayerShell.h"

#include <QGuiApplication>
#include <cstdio>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

namespace plindo::wayland {

namespace {

// Both helpers return null when there is no native interface; the resource they look up may be
// null too.
template <typename T> T* nativeResource(const char* name, QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<T*>(native->nativeResourceForWindow(name, window)) : nullptr;
}

template <typename T> T* nativeResource(const char* name, QScreen* screen) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<T*>(native->nativeResourceForScreen(name, screen)) : nullptr;
}

} // namespace

LayerShellCanvasWindow::LayerShellCanvasWindow(LayerShell& shell, QScreen* screen,
                                               const QRectF& frame, MakeWindow makeWindow,
                                               std::function<void()> shown)
    : shell_(shell), screen_(screen), frame_(frame), makeWindow_(std::move(makeWindow)),
      shown_(std::move(shown)) {}

LayerShellCanvasWindow::~LayerShellCanvasWindow() {
    unmap();
}

bool LayerShellCanvasWindow::isShown() const {
    // True only after a configure has shown the window; a mapped window still waiting for its
    // configure reads false.
    return window_ && window_->isVisible();
}

void LayerShellCanvasWindow::orderFront() {
    if (!window_)
        map();
}

void LayerShellCanvasWindow::orderOut() {
    unmap();
}

void LayerShellCanvasWindow::setReceivesFrames(bool receives) {
    receivesFrames_ = receives;
    if (window_)
        window_->setReceivesFrames(receives);
}

void LayerShellCanvasWindow::map() {
    // An inactive shell, or a screen that has gone (the QPointer reads null), leaves nothing
    // mapped; a later `orderFront` tries again.
    if (!screen_ || !shell_.isActive())
        return;
    auto* output = nativeResource<wl_output>("output", screen_.data());
    std::unique_ptr<qt::QtCanvasWindow> window = makeWindow_();
    // No xdg_toplevel: the surface gets the layer role instead (with
    // QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT set before the application started).
    window->setFlags(window->flags() | Qt::BypassWindowManagerHint);
    // `create` makes the native surface without showing it, so the surface can be read out and
    // given the layer role before its first commit.
    window->create();
    auto* surface = nativeResource<wl_surface>("surface", window.get());
    // On failure the new window is dropped and `window_` stays empty, so the next `orderFront`
    // retries.
    if (!surface || !output) {
        std::fprintf(stderr, "Plindo: no Wayland surface or output for the canvas on %s\n",
                     qPrintable(screen_->name()));
        return;
    }
    window->setReceivesFrames(receivesFrames_);
    window_ = std::move(window);
    layer_ = std::make_unique<LayerSurface>(
        shell_.get_layer_surface(surface, output, QtWayland::zwlr_layer_shell_v1::layer_background,
                                 QStringLiteral("plindo-canvas")));
    layer_->set_anchor(QtWayland::zwlr_layer_surface_v1::anchor_top |
                       QtWayland::zwlr_layer_surface_v1::anchor_bottom |
                       QtWayland::zwlr_layer_surface_v1::anchor_left |
                       QtWayland::zwlr_layer_surface_v1::anchor_right);
    // Size 0 by 0 with all four anchors leaves the size to the compositor, which sends it in
    // configure; exclusive zone -1 means other surfaces' exclusive zones do not move it.
    layer_->set_size(0, 0);
    layer_->set_exclusive_zone(-1);
    layer_->set_keyboard_interactivity(
        QtWayland::zwlr_layer_surface_v1::keyboard_interactivity_none);
    // Pointer and touch pass through to the desktop below: an empty input region.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (auto* compositor = static_cast<wl_compositor*>(
            native ? native->nativeResourceForIntegration("compositor") : nullptr)) {
        // The region can be destroyed right away; the surface keeps the input region it was given.
        wl_region* none = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(surface, none);
        wl_region_destroy(none);
    }
    connect(layer_.get(), &LayerSurface::configured, this, &LayerShellCanvasWindow::configure);
    // Closed from inside the compositor's event: gone once that event is handled.
    connect(layer_.get(), &LayerSurface::closed, this, &LayerShellCanvasWindow::unmap,
            Qt::QueuedConnection);
    // The first commit carries no buffer; the compositor answers with the first configure.
    wl_surface_commit(surface);
}

void LayerShellCanvasWindow::configure(QSize size) {
    if (!window_)
        return;
    // The position comes from the frame and the size from the compositor, or from the frame when
    // the compositor sends 0 by 0: a 1920x1080 frame at 1920,0 with a 0,0 configure gives 1920,0
    // 1920x1080.
    const QRect geometry(frame_.topLeft().toPoint(),
                         size.isEmpty() ? frame_.size().toSize() : size);
    if (window_->geometry() != geometry)
        window_->setGeometry(geometry);
    // Later configures only move or resize; `show` and the `shown` callback happen once per
    // mapping.
    if (window_->isVisible())
        return;
    window_->show();
    if (shown_)
        shown_();
}

void LayerShellCanvasWindow::unmap() {
    layer_.reset();
    window_.reset();
}

} // namespace plindo::wayland
