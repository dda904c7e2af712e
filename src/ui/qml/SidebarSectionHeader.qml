pragma ComponentBehavior: Bound
import QtQuick
import Plindo.Design

// The title over a group of the browser's sidebar rows. Its own file because Qt 6.4 cannot create
// a section delegate declared inline in a bound file: every one fails with "Component is not ready".
// The list's rows say which section's header sits flush with the top.
Text {
    required property string section
    topPadding: section === ListView.view.model.flushSection ? 0 : 14
    leftPadding: 8
    bottomPadding: 4
    text: section
    font: Design.font(11, Design.Semibold)
    color: Design.inkTertiary
}
