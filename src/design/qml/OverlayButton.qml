pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// A small pill over a wallpaper preview ("Change", the browser tiles).
Item {
    id: button
    property string title
    property string symbol
    signal clicked()

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 12

    Accessible.role: Accessible.Button
    Accessible.name: title

    SoftShadow {
        anchors.fill: parent
        radius: height / 2
        blur: 6
        offsetY: 2
        opacity_: 0.25
        layers: 4
    }
    GlassSurface {
        anchors.fill: parent
        tinted: false
        radius: height / 2
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 10.5
            color: Design.onWallpaper
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            font: Design.font(11.5, Design.Semibold)
            color: Design.onWallpaper
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    // An exclusive grab: the click stays with the button and reaches no handler beneath it (the
    // preview under a sheet would be clicked too).
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
