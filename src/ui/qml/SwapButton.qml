pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The circle between the previews that exchanges the two choices.
Item {
    id: swap
    signal clicked()
    width: 30
    height: 30
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: "Swap desktop and lock screen"

    SoftShadow { anchors.fill: parent; radius: 15; blur: 8; offsetY: 2; opacity_: 0.10; layers: 4 }
    GlassSurface {
        anchors.fill: parent
        radius: 15
        color: hover.hovered && swap.enabled ? Design.glassTintHovered : Design.glassTint
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: "arrow.left.arrow.right"
        size: 12
        color: Design.inkSecondary
    }
    HoverHandler { id: hover; cursorShape: swap.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; enabled: swap.enabled; onTapped: swap.clicked() }
    ToolTipText { text: "Swap the desktop and lock screen wallpapers"; shown: hover.hovered }
}
