pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design
import Plindo.Ui

// A desktop suggested over the preview: a menu bar across the top and a Dock at the bottom.
Item {
    id: chrome
    readonly property var g: PreviewChromeGeometry.measures(width, height)
    enabled: false

    Rectangle {
        width: parent.width
        height: chrome.g.menuBarHeight
        color: Design.menuBarFill
        Row {
            x: chrome.g.menuBarInset
            anchors.verticalCenter: parent.verticalCenter
            spacing: chrome.g.menuBarSpacing
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "applelogo"
                size: chrome.g.menuSymbolSize
                color: Design.menuBarInk
            }
            Repeater {
                model: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: chrome.g.menuCapsuleWidth
                    height: chrome.g.menuCapsuleHeight
                    radius: height / 2
                    color: Design.menuBarInk
                }
            }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: chrome.g.dockBottomGap
        width: chrome.g.dockWidth
        height: chrome.g.dockHeight
        radius: chrome.g.dockRadius
        color: Design.dockFill
        border.width: 0.5
        border.color: Design.dockEdge
    }
}
