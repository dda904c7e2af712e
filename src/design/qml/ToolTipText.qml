pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The tooltip of a control, shown after the platform's usual hover delay.
ToolTip {
    property bool shown: false
    visible: shown && text.length > 0
    delay: 700
}
