pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Plindo.Design

// A modal alert or confirmation: a title, a message and one or two buttons.
Popup {
    id: alert
    property bool open_: false
    property string title
    property string message
    property string acceptText: "OK"
    property string rejectText
    // A new id while the alert is up is a new alert: it is presented again.
    property string alertId
    onAlertIdChanged: if (visible && alertId.length > 0) presentAgain.restart()
    signal accepted()
    signal rejected()

    visible: open_
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 300
    padding: 20
    Overlay.modal: Rectangle { color: Design.scrim }

    background: Item {
        SoftShadow { anchors.fill: parent; radius: 14; blur: 24; offsetY: 10; opacity_: 0.25; layers: 8 }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Design.sheetFill
            border.width: 1
            border.color: Design.hairline
        }
    }
    NumberAnimation {
        id: presentAgain
        target: alert.contentItem
        property: "opacity"
        from: 0
        to: 1
        duration: 200
    }
    contentItem: ColumnLayout {
        spacing: 14
        Text {
            Layout.fillWidth: true
            text: alert.title
            font: Design.font(13.5, Design.Semibold)
            color: Design.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            // A path ("/Applications", "~/.config/autostart") is kept whole on its line: the
            // line breaker would otherwise break right after a slash.
            text: alert.message.replace(/\/(?=\S)/g, "/\u2060")
            visible: text.length > 0
            font: Design.font(11.5)
            color: Design.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            PushButton {
                Layout.fillWidth: true
                visible: alert.rejectText.length > 0
                text: alert.rejectText
                onClicked: alert.rejected()
            }
            PushButton {
                Layout.fillWidth: true
                prominent: true
                text: alert.acceptText
                onClicked: alert.accepted()
            }
        }
    }
}
