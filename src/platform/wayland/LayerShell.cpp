#include "platform/wayland/LayerShell.h"

namespace plindo::wayland {

LayerShell::LayerShell() : QWaylandClientExtensionTemplate<LayerShell>(3) {
    // Binds now when the compositor announced the global (Qt has read the registry by now).
    initialize();
}

LayerShell::~LayerShell() {
    if (isActive() && object() && QWaylandClientExtension::version() >= 3)
        destroy();
}

LayerSurface::LayerSurface(::zwlr_layer_surface_v1* object)
    : QtWayland::zwlr_layer_surface_v1(object) {}

LayerSurface::~LayerSurface() {
    if (object())
        destroy();
}

void LayerSurface::zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t width,
                                                   uint32_t height) {
    ack_configure(serial);
    emit configured(QSize(int(width), int(height)));
}

void LayerSurface::zwlr_layer_surface_v1_closed() {
    emit closed();
}

} // namespace plindo::wayland
