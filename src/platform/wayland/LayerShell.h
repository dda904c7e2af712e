#pragma once

// Private to this module: it includes the protocol's generated code.
#include "qwayland-wlr-layer-shell-unstable-v1.h"

#include <QObject>
#include <QSize>
#include <QtWaylandClient/QWaylandClientExtensionTemplate>

namespace plindo::wayland {

// The compositor's zwlr_layer_shell_v1 global, bound through Qt's own Wayland connection. Inactive
// where the compositor has no layer shell (GNOME, KDE's is not wlroots'...). Main thread.
class LayerShell : public QWaylandClientExtensionTemplate<LayerShell>,
                   public QtWayland::zwlr_layer_shell_v1 {
    Q_OBJECT
public:
    LayerShell();
    ~LayerShell() override;
};

// One layer surface: acknowledges each configure at once and says what size it gave. Destroying
// it destroys the role object (the wl_surface is Qt's). Main thread.
class LayerSurface : public QObject, public QtWayland::zwlr_layer_surface_v1 {
    Q_OBJECT
public:
    explicit LayerSurface(::zwlr_layer_surface_v1* object);
    ~LayerSurface() override;

signals:
    void configured(QSize size);
    // The compositor will not show it again (its output went away).
    void closed();

protected:
    void zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t width, uint32_t height) override;
    void zwlr_layer_surface_v1_closed() override;
};

} // namespace plindo::wayland
