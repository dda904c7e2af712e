pragma ComponentBehavior: Bound
import QtQuick

// A small spinning activity indicator: an open arc turning once a second. The window's only
// endless animation, so the one to use wherever something is in progress.
//
// It turns only while someone can see it: a hidden or minimised window keeps its items visible,
// and an animation left running there wakes the app every frame for nothing. It turns with a
// plain animation, never an Animator (nor a style's BusyIndicator, which uses them): an Animator
// runs on the scene graph and its GUI-side stand-in ticks until the next rendered frame ends it,
// which a window hidden in the meantime never draws, so the app would wake every frame for good.
Item {
    id: spinner
    required property color color
    property real size: 18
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
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
