pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// Close, minimise and zoom at the left of the hidden title bar. Each light says what it does
// through its own handler.
Row {
    id: buttons
    required property Window window
    spacing: 8
    property bool hovered: hover.hovered
    HoverHandler { id: hover }

    Light {
        objectName: "closeButton"
        tint: Design.closeButton
        symbol: "xmark"
        onTapped: buttons.window.close()
    }
    Light {
        objectName: "minimizeButton"
        tint: Design.minimizeButton
        symbol: "minus"
        onTapped: buttons.window.showMinimized()
    }
    // Zoom fills the screen, and a second zoom brings the window back to its size.
    Light {
        objectName: "zoomButton"
        tint: Design.zoomButton
        symbol: "plus"
        onTapped: buttons.window.visibility === Window.Maximized ? buttons.window.showNormal()
                                                                 : buttons.window.showMaximized()
    }

    component Light: Rectangle {
        id: light
        required property color tint
        required property string symbol
        signal tapped()
        width: 12
        height: 12
        radius: 6
        color: buttons.window.active ? light.tint : Design.hairlineStrong
        border.width: 0.5
        border.color: Design.windowButtonEdge
        SymbolIcon {
            anchors.centerIn: parent
            visible: buttons.hovered
            name: light.symbol
            size: 7
            color: Design.windowButtonGlyph
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: light.tapped()
        }
    }
}
