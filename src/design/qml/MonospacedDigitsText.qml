pragma ComponentBehavior: Bound
import QtQuick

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
    TextMetrics {
        id: digits
        font: line.font
        text: "0"
    }
    // The widest of the ten digits.
    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d) {
            digits.text = String(d)
            widest = Math.max(widest, digits.advanceWidth)
        }
        return widest
    }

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
