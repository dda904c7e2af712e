pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Plindo.Design
import Plindo.Ui

// The settings card under the gear button.
Item {
    id: card
    required property ContentViewModel model
    width: 300
    height: column.implicitHeight + 32

    SoftShadow { anchors.fill: parent; radius: 14; blur: 18; offsetY: 8; opacity_: 0.18; layers: 8 }
    GlassSurface {
        anchors.fill: parent
        radius: 14
        color: Design.cardFill
    }
    MouseArea { anchors.fill: parent } // taps inside stay inside

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0
        SettingsRow {
            Layout.fillWidth: true
            title: "Launch at login"
            detail: "Keeps everything working after a restart"
            checked: card.model.settings.launchAtLogin
            onToggled: on => card.model.settings.launchAtLogin = on
        }
        Divider {}
        SettingsRow {
            Layout.fillWidth: true
            title: "Pause switching"
            detail: "Your lock screen shows the desktop wallpaper"
            checked: card.model.isPaused
            onToggled: on => card.model.isPaused = on
        }
        Divider {}
        SettingsRow {
            Layout.fillWidth: true
            title: "Pause video when covered"
            detail: "Rests behind full-screen windows"
            checked: card.model.settings.pauseVideoWhenCovered
            onToggled: on => card.model.settings.pauseVideoWhenCovered = on
        }
        Divider {}
        SettingsRow {
            Layout.fillWidth: true
            title: "Pause video on battery"
            detail: "Saves power when unplugged"
            checked: card.model.settings.pauseVideoOnBattery
            onToggled: on => card.model.settings.pauseVideoOnBattery = on
        }
        Divider {}
        SettingsRow {
            Layout.fillWidth: true
            title: "Hide Dock icon"
            detail: "Find Plindo in the menu bar instead"
            checked: card.model.settings.hideDockIcon
            onToggled: on => card.model.settings.hideDockIcon = on
        }
        Divider {}
        Text { text: card.model.settings.versionText; font: Design.font(11); color: Design.inkTertiary }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        implicitHeight: 1
        color: Design.hairline
    }
}
