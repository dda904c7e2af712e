import QtQuick
import Plindo.Design

// The transient confirmation at the top of a window.
Item {
    id: toast
    property string message

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16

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
}
