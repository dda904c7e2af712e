pragma ComponentBehavior: Bound
import QtQuick

// A rounded rectangle stroked with a 4-on, 4-off dash, inside its edge.
Canvas {
    id: canvas
    property real radius: 12
    required property color strokeColor
    onStrokeColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = strokeColor
        ctx.lineWidth = 1
        ctx.setLineDash([4, 4])
        const r = Math.min(radius, width / 2, height / 2)
        ctx.beginPath()
        ctx.roundedRect(0.5, 0.5, width - 1, height - 1, r, r)
        ctx.stroke()
    }
}
