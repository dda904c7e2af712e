pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// A header button: symbol and optional title on a tinted capsule. An icon-only button is a
// 30-point circle.
Item {
    id: button
    property string symbol
    property string title
    property string help
    property bool isActive: false
    signal clicked()

    readonly property bool hovering: hover.hovered
    readonly property color tint: (isActive || hovering) ? Design.ink : Design.inkSecondary

    implicitWidth: Math.max(30, row.implicitWidth + (title.length > 0 ? 24 : 0))
    implicitHeight: 30

    Accessible.role: Accessible.Button
    Accessible.name: title.length > 0 ? title : help
    Accessible.onPressAction: button.clicked()

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
        color: button.hovering ? Design.glassTintHovered : Design.glassTint
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 13
            color: button.tint
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        Text {
            visible: button.title.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            font: Design.font(12, Design.Medium)
            color: button.tint
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.ArrowCursor }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
    ToolTipText { text: button.help; shown: hover.hovered }
}
