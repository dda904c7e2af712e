pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design
import Plindo.Ui

// The sheet that hosts the wallpaper browser.
Popup {
    id: sheet
    property bool open_: false
    required property SystemWallpaperBrowserModel browser
    visible: open_
    modal: true
    anchors.centerIn: parent
    // At least 720 × 500 and growing with the window without limit; the window makes room for the
    // minimum when the sheet opens (see Main).
    readonly property size minimumSize: Qt.size(720, 500)
    readonly property real margin: 8
    width: parent ? Math.max(minimumSize.width, parent.width - 2 * margin) : 900
    height: parent ? Math.max(minimumSize.height, parent.height - 2 * margin) : 620
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Design.scrim }
    background: Rectangle {
        radius: 14
        color: Design.sheetFill
        border.width: 1
        border.color: Design.hairline
    }
    onOpened: browser.appear()
    contentItem: SystemWallpaperBrowserView {
        browser: sheet.browser
        onDone: sheet.close()
    }
}
