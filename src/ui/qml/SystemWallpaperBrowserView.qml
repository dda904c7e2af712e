pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Plindo.Design
import Plindo.Ui

// The wallpaper browser: the sidebar with the search field and the collections, the header with
// the title, the count, the Live/Still picker and Done, and the grid of tiles.
Item {
    id: view
    required property SystemWallpaperBrowserModel browser
    signal done()

    implicitWidth: 900
    implicitHeight: 620

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Sidebar.
        ColumnLayout {
            Layout.preferredWidth: 200
            Layout.minimumWidth: 200
            Layout.maximumWidth: 200
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 16
                Layout.bottomMargin: 10
                Layout.preferredHeight: 28
                radius: 8
                color: Design.well
                border.width: 1
                border.color: Design.hairline
                Item {
                    anchors.fill: parent
                    anchors.leftMargin: 9
                    anchors.rightMargin: 9
                    SymbolIcon {
                        id: glass
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 12
                        color: Design.inkTertiary
                    }
                    TextInput {
                        id: search
                        anchors.left: glass.right
                        anchors.leftMargin: 6
                        anchors.right: clear.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        font: Design.font(13)
                        color: Design.ink
                        clip: true
                        text: view.browser.searchText
                        onTextEdited: view.browser.searchText = text
                        Text {
                            visible: search.text.length === 0
                            text: "Search"
                            font: search.font
                            color: Design.inkTertiary
                        }
                    }
                    SymbolIcon {
                        id: clear
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: search.text.length > 0
                        name: "xmark.circle.fill"
                        size: 12
                        color: Design.inkTertiary
                        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: view.browser.clearSearch() }
                        HoverHandler { id: clearHover }
                        ToolTip.visible: clearHover.hovered
                        ToolTip.text: "Clear search"
                    }
                }
            }

            ListView {
                id: sidebarList
                Layout.fillWidth: true
                Layout.fillHeight: true
                leftMargin: 10
                rightMargin: 10
                bottomMargin: 16
                clip: true
                spacing: 1
                boundsBehavior: Flickable.StopAtBounds
                model: view.browser.sidebar
                section.property: "section"
                // Parented, so the collector never takes the component from under the view.
                section.delegate: Qt.createComponent("SidebarSectionHeader.qml", Component.PreferSynchronous, sidebarList)
                delegate: SidebarRow {
                    required property string collectionId
                    width: sidebarList.width - 20
                    onActivated: view.browser.selectCollection(collectionId)
                }
            }
        }

        Rectangle { Layout.fillHeight: true; width: 1; color: Design.hairline }

        // Detail column.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Header: title and count on the leading side, the picker and Done on the trailing side.
            Item {
                id: header
                Layout.fillWidth: true
                Layout.preferredHeight: 18 + titleText.implicitHeight + 14
                Text {
                    id: titleText
                    x: 24
                    y: 18
                    width: Math.min(implicitWidth, trailing.x - 12 - 10 - countText.implicitWidth - x)
                    text: view.browser.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Design.display(26)
                    color: Design.ink
                }
                MonospacedDigitsText {
                    id: countText
                    x: titleText.x + titleText.width + 10
                    y: titleText.y + titleText.baselineOffset - baselineOffset
                    visible: view.browser.hasLoaded
                    text: String(view.browser.filteredCount)
                    font: Design.font(13)
                    color: Design.inkTertiary
                }
                Row {
                    id: trailing
                    x: header.width - 24 - width
                    anchors.verticalCenter: titleText.verticalCenter
                    spacing: 10
                    Row {
                        id: picker
                        anchors.verticalCenter: parent.verticalCenter
                        visible: view.browser.showsAerialPicker
                        Accessible.name: "Aerials"
                        HoverHandler { id: pickerHover }
                        ToolTip.visible: pickerHover.hovered
                        ToolTip.delay: 700
                        ToolTip.text: "Live plays the aerial as a video. Still uses a single frame."
                        Repeater {
                            model: [{ raw: "live", title: "Live" }, { raw: "still", title: "Still" }]
                            delegate: Rectangle {
                                id: segment
                                required property var modelData
                                readonly property bool chosen: view.browser.aerialMode === modelData.raw
                                width: 54
                                height: 24
                                radius: 6
                                color: chosen ? Design.accent : Design.well
                                border.width: 1
                                border.color: Design.hairline
                                Text {
                                    anchors.centerIn: parent
                                    text: segment.modelData.title
                                    font: Design.font(12, Design.Medium)
                                    color: segment.chosen ? Design.onAccent : Design.ink
                                }
                                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: view.browser.aerialMode = segment.modelData.raw }
                            }
                        }
                    }
                    PushButton {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Done"
                        onClicked: view.done()
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Spinner {
                    anchors.centerIn: parent
                    visible: !view.browser.hasLoaded
                    size: 20
                    color: Design.inkTertiary
                }
                Column {
                    anchors.centerIn: parent
                    visible: view.browser.isEmpty
                    spacing: 6
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: view.browser.emptySymbol
                        size: 26
                        color: Design.inkTertiary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: view.browser.emptyText
                        font: Design.font(13, Design.Medium)
                        color: Design.inkSecondary
                    }
                }

                GridView {
                    id: grid
                    objectName: "browserGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    // The last column's gap lies inside the right margin.
                    anchors.rightMargin: 6
                    topMargin: 4
                    bottomMargin: 28
                    clip: true
                    visible: view.browser.hasLoaded
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // Adaptive columns: as many tiles of at least 180 points as fit (18 between),
                    // centred when the tiles have reached their 320 points.
                    readonly property int columns: Math.max(1, Math.floor(width / (180 + 18)))
                    readonly property real tileWidth: Math.min(320, width / columns - 18)
                    leftMargin: Math.max(0, (width - columns * cellWidth) / 2)
                    cellWidth: tileWidth + 18
                    cellHeight: tileWidth / 1.6 + 8 + 36 + 22
                    model: view.browser.tiles
                    delegate: SystemWallpaperCellView {
                        width: grid.tileWidth
                        browser: view.browser
                    }
                }
            }
        }
    }

    // Toast.
    PlindoToast {
        topInset: 14
        message: view.browser.notices.toast.text
        shown: view.browser.notices.toast.shown
        onTapped: view.browser.notices.toast.dismiss()
    }

    AlertDialog {
        parent: Overlay.overlay
        open_: view.browser.notices.hasAlert
        title: view.browser.notices.alertTitle
        message: view.browser.notices.alertMessage
        alertId: view.browser.notices.alertId
        acceptText: "OK"
        onAccepted: view.browser.notices.dismissAlert()
    }

    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: view.done()
    }
}
