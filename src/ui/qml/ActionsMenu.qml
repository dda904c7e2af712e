import QtQuick
import QtQuick.Controls
import Plindo.Design
import Plindo.Ui

// The actions of a preview, shared by its "More options" button and its context menu.
Menu {
    id: menu
    required property WallpaperViewportModel viewport

    padding: 5
    background: Rectangle {
        implicitWidth: 210
        radius: 9
        color: Qt.rgba(Design.glassTint.r, Design.glassTint.g, Design.glassTint.b, 0.98)
        border.width: 1
        border.color: Design.hairline
    }
    delegate: MenuItem {
        id: item
        implicitHeight: 24
        leftPadding: 10
        contentItem: Text {
            text: item.text
            font: Design.font(13)
            color: item.highlighted ? "white" : (item.text === "Remove" ? "#E5483F" : Design.ink)
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted ? Design.accent : "transparent"
        }
    }

    Action { text: "Choose File…"; onTriggered: menu.viewport.pick() }
    Action { text: "Browse Apple Wallpapers…"; onTriggered: menu.viewport.browse() }
    MenuSeparator {
        visible: menu.viewport.hasUrl
        height: visible ? implicitHeight : 0
        contentItem: Rectangle { implicitHeight: 1; color: Design.hairline }
    }
    MenuItem { text: "Show in Finder"; visible: menu.viewport.hasUrl; height: visible ? implicitHeight : 0; onTriggered: menu.viewport.showInFinder() }
    MenuItem { text: "Remove"; visible: menu.viewport.hasUrl; height: visible ? implicitHeight : 0; onTriggered: menu.viewport.clear() }
}
