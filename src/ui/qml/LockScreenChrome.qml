pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Plindo.Design
import Plindo.Ui

// A lock screen suggested over the preview: the date and a large clock, renewed every minute,
// with a soft shadow under both lines.
Item {
    id: chrome
    required property LockScreenClock clock
    readonly property var g: PreviewChromeGeometry.measures(width, height)
    enabled: false

    Column {
        id: lines
        width: parent.width
        y: chrome.g.clockBlockTop
        spacing: 0
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: chrome.clock.dateText
            font: Design.font(chrome.g.dateSize, Design.Medium)
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        MonospacedDigitsText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: chrome.clock.timeText
            font: Design.display(chrome.g.clockSize)
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        layer.enabled: true
        layer.effect: DropShadow {
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 6
            samples: 13
            horizontalOffset: 0
            verticalOffset: 1
        }
    }
}
