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
            color: Design.chromeInk
        }
        MonospacedDigitsText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: chrome.clock.timeText
            font: Design.display(chrome.g.clockSize)
            color: Design.chromeInk
        }
        layer.enabled: true
        layer.effect: DropShadow {
            color: Design.chromeShadow
            radius: 6
            samples: 13
            horizontalOffset: 0
            verticalOffset: 1
        }
    }
}
