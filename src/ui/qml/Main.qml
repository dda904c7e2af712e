pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Plindo.Design
import Plindo.Ui

// The main window: two previews with the swap between them, the status line with Apply or Resume,
// the header with Browse and Settings, the settings card, the toast, alerts and the open panel.
Window {
    id: window
    required property ContentViewModel model
    required property LockScreenClock clock
    // The wallpaper browser's state.
    required property SystemWallpaperBrowserModel browser

    width: 760
    height: 500
    minimumWidth: 640
    minimumHeight: 440
    title: "Plindo"
    color: Design.windowBackground
    flags: Qt.Window | Qt.FramelessWindowHint

    readonly property int springMs: 250
    // Read by the quit handler: a system quit with a sheet up ends the process at once.
    readonly property bool plindoSheetOpen: window.model.isSheetOpen

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: window.model.canApply
        onActivated: window.model.applyWallpapers()
    }
    // "Apply Wallpapers": a shortcut of the window itself, since a widget shortcut on a Quick
    // window never fires under QApplication. Its menu is the window's context menu below.
    Shortcut {
        sequence: "Ctrl+Shift+S"
        onActivated: window.model.postApplyCommand()
    }

    // The backdrop, movable by dragging anywhere on it.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Design.windowBackground }
            GradientStop { position: 1; color: Design.windowBackgroundEnd }
        }
        border.width: 1
        border.color: Design.hairline
        DragHandler {
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }
        // The window's commands, where a Mac app has its menu bar.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (eventPoint) => windowMenu.popup(eventPoint.position.x, eventPoint.position.y)
        }
    }
    WindowMenu {
        id: windowMenu
        model: window.model
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header, in the title-bar area.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            WindowButtons { window: window }
            Item { Layout.fillWidth: true }
            ToolbarButton {
                symbol: "photo.on.rectangle.angled"
                title: "Browse"
                help: window.model.inSystemTerms("Browse Apple wallpapers and live aerials")
                onClicked: window.model.showingBrowser = true
            }
            ToolbarButton {
                symbol: "gearshape"
                help: "Settings"
                isActive: window.model.showingSettings
                onClicked: window.model.toggleSettings()
            }
        }

        // Previews.
        Item {
            id: previewRow
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            readonly property real swapWidth: 30
            readonly property real sideWidth: (width - swapWidth - 28) / 2

            WallpaperViewport {
                id: desktopSide
                x: 0
                width: previewRow.sideWidth
                height: previewRow.height
                viewport: window.model.desktopViewport
                clock: window.clock
            }
            SwapButton {
                x: previewRow.sideWidth + 14
                y: desktopSide.previewCenter - height / 2
                enabled: window.model.canSwap
                onClicked: window.model.swap()
            }
            WallpaperViewport {
                x: previewRow.sideWidth + 28 + previewRow.swapWidth
                width: previewRow.sideWidth
                height: previewRow.height
                viewport: window.model.loginViewport
                clock: window.clock
            }
        }

        // Status line.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 8
            Layout.bottomMargin: 22
            spacing: 12
            // Takes the room the buttons leave, never more: a long text elides.
            StatusGroup {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.rightMargin: 12
                text: window.model.statusText
                tone: window.model.statusTone
            }
            // Its room is kept whether it shows or not: the row takes no notice of a child that
            // only turns visible, and would leave the spinner over the status text.
            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Spinner {
                    anchors.centerIn: parent
                    visible: window.model.isApplying
                    size: 18
                    color: Design.inkSecondary
                }
            }
            PushButton {
                visible: window.model.isPaused
                text: "Resume"
                weight: Design.Medium
                onClicked: window.model.resume()
            }
            PushButton {
                visible: !window.model.isPaused
                text: "Apply"
                prominent: true
                enabled: window.model.canApply
                help: window.model.applyButtonHelp
                onClicked: window.model.applyWallpapers()
            }
        }
    }

    // Tap catcher and settings card.
    MouseArea {
        anchors.fill: parent
        z: 99
        visible: window.model.showingSettings
        onClicked: window.model.setSettingsVisible(false)
    }
    SettingsCard {
        id: settings
        z: 100
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 50
        model: window.model
        transformOrigin: Item.TopRight
        visible: opacity > 0
        opacity: window.model.showingSettings ? 1 : 0
        scale: window.model.showingSettings ? 1 : 0.96
        Behavior on opacity { NumberAnimation { duration: window.springMs; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: window.springMs; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
    }

    // Toast.
    PlindoToast {
        z: 200
        topInset: 12
        message: window.model.notices.toast.text
        shown: window.model.notices.toast.shown
        onTapped: window.model.notices.toast.dismiss()
    }

    AlertDialog {
        parent: Overlay.overlay
        open_: window.model.notices.hasAlert
        title: window.model.notices.alertTitle
        message: window.model.notices.alertMessage
        alertId: window.model.notices.alertId
        acceptText: "OK"
        onAccepted: window.model.notices.dismissAlert()
    }

    AlertDialog {
        parent: Overlay.overlay
        open_: window.model.settings.showingLoginPrompt
        title: "Open Plindo at login?"
        message: "Plindo starts quietly in the menu bar, so your lock screen keeps its own wallpaper after every restart."
        acceptText: "Open at Login"
        rejectText: "Not Now"
        onAccepted: window.model.settings.confirmLoginPrompt()
        onRejected: window.model.settings.declineLoginPrompt()
    }

    BrowserSheet {
        id: browserSheet
        parent: Overlay.overlay
        open_: window.model.showingBrowser
        // The window grows to hold the sheet's minimum size with its margins.
        onOpen_Changed: if (open_) {
            window.width = Math.max(window.width, minimumSize.width + 2 * margin)
            window.height = Math.max(window.height, minimumSize.height + 2 * margin)
        }
        browser: window.browser
        onClosed: window.model.showingBrowser = false
    }

    ResizeEdges { window: window }

    FileDialog {
        id: openPanel
        visible: window.model.openPanel.isOpen
        fileMode: FileDialog.OpenFile
        currentFolder: window.model.openPanel.folder
        nameFilters: window.model.openPanel.filters
        options: FileDialog.HideNameFilterDetails
        onAccepted: window.model.openPanel.finish(selectedFile)
        onRejected: window.model.openPanel.cancel()
    }
}
