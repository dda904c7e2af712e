pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design

// A popup menu in the windows' look; its items are PlindoMenuItems and PlindoMenuSeparators. It is
// as wide as its widest item, and never narrower than 210.
Menu {
    id: menu
    padding: 5
    width: {
        let widest = 210
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth + menu.leftPadding + menu.rightPadding)
        }
        return widest
    }
    background: Rectangle {
        radius: 9
        color: Design.menuFill
        border.width: 1
        border.color: Design.hairline
    }
}
