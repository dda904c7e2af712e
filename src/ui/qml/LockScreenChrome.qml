import QtQuick
import Plindo.Design
import Plindo.Ui

// A lock screen suggested over the preview: the date and a large clock, renewed every minute.
Item {
    id: chrome
    required property LockScreenClock clock
    enabled: false

    Column {
        width: parent.width
        y: 0.09 * chrome.height
        spacing: 0
        ShadowedText {
            text: chrome.clock.dateText
            font: Design.font(0.055 * chrome.height, Design.Medium)
        }
        ShadowedText {
            text: chrome.clock.timeText
            font: Design.display(0.24 * chrome.height)
        }
    }

    component ShadowedText: Item {
        id: line
        property alias text: face.text
        property alias font: face.font
        width: parent.width
        height: face.implicitHeight
        Text {
            x: face.x
            y: face.y + 1
            text: face.text
            font: face.font
            color: Qt.rgba(0, 0, 0, 0.25)
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            id: face
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: Qt.rgba(1, 1, 1, 0.92)
        }
    }
}
