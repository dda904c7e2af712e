pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Plindo.Design

// A titled switch with a detail line.
RowLayout {
    id: row
    property string title
    property string detail
    property bool checked
    signal toggled(bool on)
    spacing: 12
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text { text: row.title; font: Design.font(13); color: Design.ink; Layout.fillWidth: true }
        Text { text: row.detail; font: Design.font(11); color: Design.inkSecondary; Layout.fillWidth: true; wrapMode: Text.WordWrap }
    }
    MacSwitch {
        Layout.alignment: Qt.AlignVCenter
        checked: row.checked
        onToggled: on => row.toggled(on)
    }
}
