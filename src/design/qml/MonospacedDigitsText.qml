pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// One line of text whose digits all take the width of the widest digit, so a changing number (a
// clock, a count, a percentage) does not make its neighbours shift. Other characters keep their
// own width.
Row {
    id: line
    property string text
    property font font
    property color color

    baselineOffset: metrics.ascent
    FontMetrics {
        id: metrics
        font: line.font
    }
    // The widest of the ten digits, measured again when the font changes.
    readonly property real digitWidth: Design.widestDigit(line.font)

    Repeater {
        model: line.text.split("")
        Text {
            required property string modelData
            readonly property bool isDigit: modelData >= "0" && modelData <= "9"
            text: modelData
            font: line.font
            color: line.color
            width: isDigit ? line.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
