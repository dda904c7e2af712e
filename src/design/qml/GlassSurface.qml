pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The translucent surface behind controls. `tinted` is the surface on the window's own background
// (swap button, toolbar buttons, cards, toast); otherwise the clear surface for buttons that sit on
// wallpaper previews.
Rectangle {
    property bool tinted: true
    color: tinted ? Design.glassTint : Design.glassFill
    border.width: 1
    border.color: tinted ? Design.hairline : Design.glassEdge
    antialiasing: true
}
