pragma ComponentBehavior: Bound
import QtQuick

// A platform symbol drawn in one colour. `size` is the symbol's point size; the drawing is square.
Image {
    id: icon
    property string name
    required property color color
    property real size: 13

    width: size * 1.15
    height: size * 1.15
    source: name.length > 0 ? "image://symbol/" + name + "/" + String(color).substring(1) : ""
    sourceSize.width: Math.ceil(width * 2)
    sourceSize.height: Math.ceil(height * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    asynchronous: false
}
