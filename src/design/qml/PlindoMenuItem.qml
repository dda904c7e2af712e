pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design

// One item of a PlindoMenu: its title at the menu's one text column, the key on the right, drawn
// in the destructive colour when `destructive` is set. A hidden item takes no room.
MenuItem {
    id: item
    property string keys
    property bool destructive: false

    implicitHeight: visible ? 24 : 0
    height: implicitHeight
    leftPadding: 10
    rightPadding: 10
    contentItem: Item {
        implicitWidth: title.implicitWidth + (keyText.text.length > 0 ? keyText.implicitWidth + 24 : 0)
        implicitHeight: title.implicitHeight
        Text {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: Design.font(13)
            color: item.highlighted ? Design.onAccent : (item.destructive ? Design.destructive : Design.ink)
            opacity: item.enabled ? 1 : 0.4
        }
        Text {
            id: keyText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.keys
            font: Design.font(13)
            color: item.highlighted ? Design.onAccent : Design.inkTertiary
        }
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Design.accent : "transparent"
    }
}
