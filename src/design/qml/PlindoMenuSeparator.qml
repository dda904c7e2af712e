pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design

// A line between groups of a PlindoMenu; a hidden one takes no room.
MenuSeparator {
    height: visible ? implicitHeight : 0
    contentItem: Rectangle { implicitHeight: 1; color: Design.hairline }
}
