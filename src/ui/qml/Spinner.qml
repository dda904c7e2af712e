pragma ComponentBehavior: Bound
import QtQuick

// A small spinning activity indicator: an open arc turning once a second.
Item {
    id: spinner
    required property color color
    property real size: 18
    // Turns only while someone can see it: a hidden or minimised window keeps its items visible,
    // and an animation left running there wakes the app every frame for nothing.
    property bool running: visible && Window.visibility !== Window.Hidden
                           && Window.visibility !== Window.Minimized
    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = Math.max(1.5, spinner.size / 9)
            ctx.lineCap = "round"
            ctx.strokeStyle = spinner.color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - ctx.lineWidth, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
