pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Plindo.Design
import Plindo.Ui

// One side of the pair: the preview in a display's proportions with its mock chrome, the caption
// and the actions menu. A drop target for files, images and movies.
Item {
    id: side
    required property WallpaperViewportModel viewport
    required property LockScreenClock clock

    readonly property real captionHeight: caption.implicitHeight
    readonly property real previewHeight: Math.max(40, Math.min(width / 1.6, height - captionHeight - 14))
    // The vertical centre of the preview rectangle, which the swap button lines up with.
    readonly property real previewCenter: preview.y + preview.height / 2

    Item {
        id: preview
        width: side.previewHeight * 1.6
        height: side.previewHeight
        y: Math.max(0, (side.height - height - 14 - side.captionHeight) / 2)

        Accessible.name: side.viewport.accessibilityLabel

        SoftShadow {
            anchors.fill: parent
            radius: Design.previewRadius
            blur: 14
            offsetY: 6
            opacity_: side.viewport.hasUrl ? 0.14 : 0
        }

        Item {
            id: content
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: content.width; height: content.height; radius: Design.previewRadius }
            }

            // Image layer.
            Rectangle {
                anchors.fill: parent
                visible: side.viewport.hasUrl
                color: Design.well
                Image {
                    anchors.fill: parent
                    source: side.viewport.isVideo ? side.viewport.videoPreview : side.viewport.imageSource
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    smooth: true
                    opacity: status === Image.Ready ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: side.viewport.showsProgress
                    size: 22
                    color: Design.inkSecondary
                }
            }

            DesktopChrome {
                anchors.fill: parent
                visible: side.viewport.hasUrl && side.viewport.target === ImportTarget.Desktop
            }
            LockScreenChrome {
                anchors.fill: parent
                clock: side.clock
                visible: side.viewport.hasUrl && side.viewport.target === ImportTarget.Login
            }

            OverlayButton {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                visible: side.viewport.hasUrl
                opacity: previewHover.hovered && !side.viewport.dropping ? 1 : 0
                title: "Change"
                symbol: "photo"
                onClicked: side.viewport.pick()
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }

            // Empty state.
            Rectangle {
                anchors.fill: parent
                visible: !side.viewport.hasUrl
                color: previewHover.hovered ? Design.hairline : Design.well
                Behavior on color { ColorAnimation { duration: 150 } }
                DashedOutline {
                    anchors.fill: parent
                    anchors.margins: 6
                    radius: Design.previewRadius
                    strokeColor: Design.hairlineStrong
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "photo.badge.plus"
                        size: 24
                        color: Design.inkSecondary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Choose an image or video"
                        font: Design.font(12.5, Design.Medium)
                        color: Design.ink
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "or drag one here"
                        font: Design.font(11)
                        color: Design.inkTertiary
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: side.viewport.pick() }
            }

            // Drop overlay.
            Rectangle {
                anchors.fill: parent
                visible: opacity > 0
                opacity: side.viewport.dropping ? 1 : 0
                color: Design.dropFill
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Rectangle {
                    anchors.centerIn: parent
                    width: dropColumn.implicitWidth + 28
                    height: dropColumn.implicitHeight + 20
                    radius: 10
                    color: Design.glassTint
                    border.width: 1
                    border.color: Design.hairline
                    Column {
                        id: dropColumn
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "arrow.down.circle.fill"
                            size: 24
                            color: Design.accent
                        }
                        Text {
                            text: side.viewport.dropPrompt
                            font: Design.font(12, Design.Semibold)
                            color: Design.accent
                        }
                    }
                }
            }
        }

        // Border.
        Rectangle {
            anchors.fill: parent
            radius: Design.previewRadius
            color: "transparent"
            border.width: side.viewport.dropping ? 2 : 1
            border.color: side.viewport.dropping ? Design.accent : Design.hairline
            Behavior on border.width { NumberAnimation { duration: 150 } }
        }

        HoverHandler { id: previewHover }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            acceptedButtons: Qt.RightButton
            onTapped: (point) => actions.popup()
        }
        DropArea {
            anchors.fill: parent
            onEntered: (drag) => {
                drag.accepted = side.viewport.acceptsDrag(drag.formats)
                if (drag.accepted) {
                    drag.accept(Qt.CopyAction)
                    side.viewport.dropping = true
                }
            }
            onExited: side.viewport.dropping = false
            onDropped: (drop) => {
                const data = {}
                const format = side.viewport.dropDataFormat(drop.formats)
                if (format.length > 0)
                    data[format] = drop.getDataAsArrayBuffer(format)
                if (side.viewport.acceptDrop(drop.urls, drop.formats, data))
                    drop.accept(Qt.CopyAction)
            }
        }
    }

    // Caption.
    Item {
        id: caption
        anchors.top: preview.bottom
        anchors.topMargin: 14
        x: 2
        width: preview.width - 4
        implicitHeight: captionColumn.implicitHeight

        Column {
            id: captionColumn
            anchors.left: parent.left
            anchors.right: more.left
            anchors.rightMargin: 8
            spacing: 3
            Row {
                spacing: 7
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: side.viewport.title
                    font: Design.display(18)
                    color: Design.ink
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: side.viewport.isVideo
                    width: liveText.implicitWidth + 12
                    height: liveText.implicitHeight + 3
                    radius: height / 2
                    color: Design.liveBadgeFill
                    Text {
                        id: liveText
                        anchors.centerIn: parent
                        text: "Live"
                        font: Design.font(10, Design.Semibold)
                        color: Design.accent
                    }
                }
            }
            Text {
                width: parent.width
                text: side.viewport.fileName
                font: Design.font(11.5)
                color: Design.inkSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                HoverHandler { id: nameHover }
                ToolTipText { text: side.viewport.filePath; shown: nameHover.hovered }
            }
        }
        Item {
            id: more
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            SymbolIcon {
                anchors.centerIn: parent
                name: "ellipsis"
                size: 13
                color: Design.inkTertiary
            }
            HoverHandler { id: moreHover }
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: actions.popup(more, 0, more.height) }
            ToolTipText { text: "More options"; shown: moreHover.hovered }
        }
    }

    ActionsMenu {
        id: actions
        viewport: side.viewport
    }
}
