pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Plindo.Design
import Plindo.Ui

// One tile of the browser's grid: the thumbnail with its state drawn over it, the name and kind
// below, a tooltip and a context menu. Everything it shows comes from the tile model's row.
Item {
    id: tile
    required property int index
    required property string itemId
    required property string name
    required property string kindText
    required property bool isDownloaded
    required property string tooltip
    required property url thumbnailSource
    required property bool isDownloading
    required property real downloadFraction
    required property string downloadText
    required property bool applying
    required property bool busy
    required property bool applied
    required property bool isCurrentDesktop
    required property bool isCurrentLock
    required property SystemWallpaperBrowserModel browser
    // Set by screenshots to draw the hover state without a pointer.
    property bool forceHover: false

    readonly property bool hovering: hover.hovered || forceHover
    implicitHeight: column.implicitHeight

    function perform(lockScreen) {
        tile.browser.perform(tile.itemId, lockScreen)
    }

    Component.onCompleted: GridView.view.model.requestThumbnail(index)

    Column {
        id: column
        width: parent.width
        spacing: 8

        Item {
            id: picture
            width: parent.width
            height: width / 1.6

            // A blurred shadow under the rounded block: radius 10, 4 down and 0.16 while hovered,
            // radius 4, 2 down and 0.06 otherwise.
            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: tile.hovering ? 4 : 2
                anchors.bottomMargin: -anchors.topMargin
                glowRadius: tile.hovering ? 5 : 2
                spread: 0
                cornerRadius: 10 + glowRadius
                color: tile.hovering ? Design.tileShadowHovered : Design.tileShadow
                Behavior on anchors.topMargin { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }
            Rectangle {
                id: block
                anchors.fill: parent
                radius: 10
                color: Design.well
                // Everything in the block, the thumbnail first, is clipped to its rounded shape.
                layer.enabled: true
                layer.smooth: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: block.width
                        height: block.height
                        radius: block.radius
                    }
                }

                Image {
                    id: thumb
                    anchors.fill: parent
                    source: tile.thumbnailSource
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: false
                    cache: false
                    opacity: status === Image.Ready ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }

                // Hover overlay: a gradient and the two buttons.
                Item {
                    anchors.fill: parent
                    opacity: !tile.busy && tile.hovering ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.5; color: "transparent" }
                            GradientStop { position: 1.0; color: Design.tileShade }
                        }
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        spacing: 6
                        OverlayButton {
                            title: "Desktop"
                            symbol: tile.isCurrentDesktop ? "checkmark" : "menubar.dock.rectangle"
                            enabled: !tile.isCurrentDesktop
                            opacity: tile.isCurrentDesktop ? 0.75 : 1
                            onClicked: tile.perform(false)
                        }
                        OverlayButton {
                            title: "Lock Screen"
                            symbol: tile.isCurrentLock ? "checkmark" : "lock"
                            enabled: !tile.isCurrentLock
                            opacity: tile.isCurrentLock ? 0.75 : 1
                            onClicked: tile.perform(true)
                        }
                    }
                }

                // Busy overlay: download progress or "Applying…".
                Rectangle {
                    anchors.fill: parent
                    visible: tile.busy
                    color: Design.tileShade
                    Column {
                        anchors.centerIn: parent
                        spacing: 8
                        ProgressBar {
                            id: bar
                            visible: tile.isDownloading
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(110, block.width - 32)
                            from: 0
                            to: 1
                            value: tile.downloadFraction
                            background: Rectangle { implicitHeight: 4; radius: 2; color: Design.progressTrack }
                            contentItem: Item {
                                implicitHeight: 4
                                Rectangle {
                                    width: bar.visualPosition * parent.width
                                    height: parent.height
                                    radius: 2
                                    color: Design.onWallpaper
                                }
                            }
                        }
                        Spinner {
                            visible: !tile.isDownloading
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 16
                            color: Design.onWallpaper
                        }
                        MonospacedDigitsText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tile.isDownloading ? tile.downloadText : "Applying\u2026"
                            font: Design.font(11, Design.Medium)
                            color: Design.onWallpaper
                        }
                    }
                }

                // Applied badges.
                Row {
                    visible: !tile.busy && !tile.hovering && tile.applied
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 7
                    spacing: 4
                    Repeater {
                        model: [tile.isCurrentDesktop ? "Desktop" : "", tile.isCurrentLock ? "Lock Screen" : ""]
                        delegate: Rectangle {
                            id: badge
                            required property string modelData
                            visible: modelData.length > 0
                            width: badgeRow.implicitWidth + 14
                            height: badgeRow.implicitHeight + 6
                            radius: height / 2
                            color: Design.accent
                            layer.enabled: visible
                            layer.effect: DropShadow {
                                verticalOffset: 1
                                radius: 3
                                samples: 7
                                color: Design.badgeShadow
                            }
                            Row {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 3
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "checkmark"
                                    size: 8
                                    color: Design.onAccent
                                }
                                Text {
                                    text: badge.modelData
                                    font: Design.font(10, Design.Semibold)
                                    color: Design.onAccent
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: tile.applied ? 2 : 1
                border.color: tile.applied ? Design.accent
                                           : (tile.hovering ? Design.hairlineStrong : Design.hairline)
            }
        }

        Column {
            width: parent.width
            spacing: 1
            leftPadding: 2
            rightPadding: 2
            Text {
                width: parent.width - 4
                text: tile.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Design.font(12.5, Design.Medium)
                color: Design.ink
            }
            Row {
                spacing: 4
                Text {
                    text: tile.kindText
                    font: Design.font(11)
                    color: Design.inkTertiary
                }
                SymbolIcon {
                    visible: !tile.isDownloaded
                    anchors.verticalCenter: parent.verticalCenter
                    name: "icloud.and.arrow.down"
                    size: 10
                    color: Design.inkTertiary
                }
            }
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 700
    ToolTip.text: tile.tooltip

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: "Set as Desktop"
            enabled: !tile.isCurrentDesktop && !tile.busy
            onTriggered: tile.perform(false)
        }
        MenuItem {
            text: "Set as Lock Screen"
            enabled: !tile.isCurrentLock && !tile.busy
            onTriggered: tile.perform(true)
        }
    }
}
