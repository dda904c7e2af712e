pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The status dot and text. The text takes the width it is given and no more: a long notice is cut
// off with an ellipsis (the whole of it in the tooltip) rather than pushing the buttons beside it
// out of the window.
Item {
    id: group
    property string text
    // A Design.Tone.
    required property int tone
    readonly property int spacing: 7
    readonly property alias truncated: label.truncated
    implicitWidth: dot.width + spacing + label.implicitWidth
    implicitHeight: Math.max(dot.height, label.implicitHeight)
    Rectangle {
        id: dot
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: Design.toneColors[group.tone]
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Text {
        id: label
        objectName: "statusText"
        anchors.verticalCenter: parent.verticalCenter
        x: dot.width + group.spacing
        width: Math.max(0, group.width - x)
        text: group.text
        font: Design.font(12)
        color: Design.inkSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
        HoverHandler { id: hover }
        ToolTipText { text: group.text; shown: hover.hovered && label.truncated }
    }
}
