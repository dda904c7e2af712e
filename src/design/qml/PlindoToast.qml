pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The transient confirmation at the top of a window, centred. It drops in from the top edge to
// `topInset` points below it with a fade while `shown`, and leaves the same way still showing its
// message; a tap on it emits `tapped`. When it shows and for how long is its owner's business.
Item {
    id: toast
    required property string message
    required property bool shown
    property real topInset: 12
    signal tapped()

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: shown ? topInset : -height - 8
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
    Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }

    SoftShadow {
        anchors.fill: parent
        radius: height / 2
        blur: 12
        offsetY: 4
        opacity_: 0.15
    }
    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 7
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 13
            color: Design.success
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            font: Design.font(12.5, Design.Medium)
            color: Design.ink
        }
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: toast.tapped() }
}
