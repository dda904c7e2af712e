pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// One collection row of the browser's sidebar.
Item {
    id: row
    required property string title
    required property int count
    required property bool isSelected
    signal activated()

    readonly property bool hovering: hover.hovered
    implicitHeight: 26

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: row.isSelected ? Design.accent : (row.hovering ? Design.well : "transparent")
    }
    Text {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: countText.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        elide: Text.ElideRight
        font: Design.font(13, row.isSelected ? Design.Medium : Design.Regular)
        color: row.isSelected ? Design.onAccent : Design.ink
    }
    MonospacedDigitsText {
        id: countText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: String(row.count)
        font: Design.font(11)
        color: row.isSelected ? Design.onAccentSecondary : Design.inkTertiary
    }
    HoverHandler { id: hover }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: row.activated() }
}
