import QtQuick
import QtQuick.Controls
import Plindo.Design
import Plindo.Ui

// The sheet that hosts the wallpaper browser.
Popup {
    id: sheet
    property bool open_: false
    property SystemWallpaperBrowserModel browser
    visible: open_
    modal: true
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 16, 900) : 900
    height: parent ? Math.min(parent.height - 16, 620) : 620
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Rectangle {
        radius: 14
        color: Design.dark ? "#2C2C30" : "#FBFBFD"
        border.width: 1
        border.color: Design.hairline
    }
    onOpened: if (browser) browser.appear()
    contentItem: SystemWallpaperBrowserView {
        browser: sheet.browser
        onDone: sheet.close()
    }
}
