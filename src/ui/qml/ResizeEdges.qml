pragma ComponentBehavior: Bound
import QtQuick

// Invisible grips along the edges and corners of a frameless window that hand resizing to the
// window manager.
Item {
    id: edges
    required property Window window
    property int grip: 6
    anchors.fill: parent
    z: 1000

    component Grip: MouseArea {
        required property int edgesToMove
        onPressed: edges.window.startSystemResize(edgesToMove)
    }

    Grip { edgesToMove: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor; x: 0; y: edges.grip; width: edges.grip; height: parent.height - 2 * edges.grip }
    Grip { edgesToMove: Qt.RightEdge; cursorShape: Qt.SizeHorCursor; x: parent.width - edges.grip; y: edges.grip; width: edges.grip; height: parent.height - 2 * edges.grip }
    Grip { edgesToMove: Qt.TopEdge; cursorShape: Qt.SizeVerCursor; x: edges.grip; y: 0; width: parent.width - 2 * edges.grip; height: edges.grip }
    Grip { edgesToMove: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor; x: edges.grip; y: parent.height - edges.grip; width: parent.width - 2 * edges.grip; height: edges.grip }
    Grip { edgesToMove: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor; x: 0; y: 0; width: edges.grip * 2; height: edges.grip * 2 }
    Grip { edgesToMove: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor; x: parent.width - 2 * edges.grip; y: 0; width: edges.grip * 2; height: edges.grip * 2 }
    Grip { edgesToMove: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor; x: 0; y: parent.height - 2 * edges.grip; width: edges.grip * 2; height: edges.grip * 2 }
    Grip { edgesToMove: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor; x: parent.width - 2 * edges.grip; y: parent.height - 2 * edges.grip; width: edges.grip * 2; height: edges.grip * 2 }
}
