import QtQuick
import Plindo.Design

// A desktop suggested over the preview: a menu bar across the top and a Dock at the bottom.
Item {
    id: chrome
    readonly property real m: Math.max(0.045 * height, 6)
    enabled: false

    Rectangle {
        width: parent.width
        height: chrome.m
        color: Qt.rgba(1, 1, 1, 0.22)
        Row {
            x: chrome.m
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0.8 * chrome.m
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "applelogo"
                size: 0.6 * chrome.m
                color: Qt.rgba(1, 1, 1, 0.85)
            }
            Repeater {
                model: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 2.2 * chrome.m
                    height: 0.3 * chrome.m
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 0.7 * chrome.m
        width: 0.42 * chrome.width
        height: 2.4 * chrome.m
        radius: 0.8 * chrome.m
        color: Qt.rgba(1, 1, 1, 0.24)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }
}
