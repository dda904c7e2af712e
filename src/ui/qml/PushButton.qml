pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// A large bordered push button; `prominent` fills it with the accent colour.
Item {
    id: button
    property string text
    property string help
    property bool prominent: false
    property int weight: prominent ? Design.Semibold : Design.Medium
    signal clicked()

    implicitWidth: Math.max(72, label.implicitWidth + 12 + 24)
    implicitHeight: 30
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: text

    SoftShadow {
        anchors.fill: parent
        radius: 8
        blur: 6
        offsetY: 1
        opacity_: button.prominent && button.enabled ? 0.18 : 0.06
        layers: 4
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: button.prominent ? (pressed.pressed ? Design.accentPressed : Design.accent)
                                : (pressed.pressed ? Design.hairline : Design.glassTint)
        border.width: button.prominent ? 0 : 1
        border.color: Design.hairline
        gradient: button.prominent ? shine : null
        Gradient {
            id: shine
            GradientStop { position: 0; color: pressed.pressed ? Design.accentShinePressed : Design.accentShine }
            GradientStop { position: 1; color: pressed.pressed ? Design.accentShadePressed : Design.accent }
        }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font: Design.font(13, button.weight)
        color: button.prominent ? Design.onAccent : Design.ink
    }
    HoverHandler { id: hover }
    // An exclusive grab: the click stays with the button and reaches no handler beneath it (the
    // preview under a sheet would be clicked too).
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; id: pressed; enabled: button.enabled; onTapped: button.clicked() }
    ToolTipText { text: button.help; shown: hover.hovered }
}
