pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// Close, minimise and zoom at the left of the hidden title bar.
Row {
    id: buttons
    required property Window window
    spacing: 8
    property bool hovered: hover.hovered
    HoverHandler { id: hover }

    Repeater {
        model: [
            { tint: Design.closeButton, symbol: "xmark", action: "close" },
            { tint: Design.minimizeButton, symbol: "minus", action: "minimize" },
            { tint: Design.zoomButton, symbol: "plus", action: "zoom" }
        ]
        Rectangle {
            id: light
            required property var modelData
            width: 12
            height: 12
            radius: 6
            color: buttons.window.active ? modelData.tint : Design.hairlineStrong
            border.width: 0.5
            border.color: Design.windowButtonEdge
            SymbolIcon {
                anchors.centerIn: parent
                visible: buttons.hovered
                name: light.modelData.symbol
                size: 7
                color: Design.windowButtonGlyph
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    const w = buttons.window
                    if (light.modelData.action === "close") w.close()
                    else if (light.modelData.action === "minimize") w.showMinimized()
                    else if (w.visibility === Window.Maximized) w.showNormal()
                    else w.showMaximized()
                }
            }
        }
    }
}
