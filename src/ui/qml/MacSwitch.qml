pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// A small switch.
Item {
    id: control
    property bool checked: false
    signal toggled(bool on)
    implicitWidth: 30
    implicitHeight: 17

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Design.accent : Design.hairlineStrong
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        width: parent.height - 3
        height: width
        radius: width / 2
        y: 1.5
        x: control.checked ? parent.width - width - 1.5 : 1.5
        color: Design.switchKnob
        border.width: 0.5
        border.color: Design.switchKnobEdge
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: control.toggled(!control.checked) }
}
