pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The status dot and text.
Row {
    id: group
    property string text
    // A Design.Tone.
    required property int tone
    spacing: 7
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: Design.toneColors[group.tone]
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: group.text
        font: Design.font(12)
        color: Design.inkSecondary
        elide: Text.ElideRight
    }
}
