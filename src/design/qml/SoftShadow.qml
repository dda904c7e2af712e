pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// A soft shadow behind a rounded shape: layered, blurred-looking outlines that need no shader, so
// the look holds on every renderer. Place it as a sibling below the shape, anchored to it.
Item {
    id: shadow
    property real radius: 12
    property real blur: 14
    property real offsetY: 6
    property real opacity_: 0.14
    property int layers: 7

    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.layers
            x: -spread / 2
            y: shadow.offsetY - spread / 2 + shadow.blur * 0.15
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.radius + spread / 2
            color: Design.shadow
            opacity: shadow.opacity_ * 2.2 / shadow.layers * (1 - index / shadow.layers)
        }
    }
}
