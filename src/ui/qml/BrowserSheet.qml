import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Plindo.Design

// The sheet that hosts the wallpaper browser.
Popup {
    id: sheet
    property bool open_: false
    visible: open_
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 560, 560)
    padding: 24
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Rectangle {
        radius: 14
        color: Design.dark ? "#2C2C30" : "#FBFBFD"
        border.width: 1
        border.color: Design.hairline
    }
    contentItem: ColumnLayout {
        spacing: 12
        Text { text: "Apple Wallpapers"; font: Design.display(20); color: Design.ink }
        Text {
            Layout.fillWidth: true
            text: "The wallpapers that come with the system will be listed here."
            font: Design.font(12)
            color: Design.inkSecondary
            wrapMode: Text.WordWrap
        }
        PushButton { Layout.alignment: Qt.AlignRight; text: "Done"; onClicked: sheet.close() }
    }
}
