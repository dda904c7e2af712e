pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design
import Plindo.Ui

// The main window's commands, opened from its background. It stands where the File menu is on a
// Mac and shows the command's key.
PlindoMenu {
    id: menu
    required property ContentViewModel model

    PlindoMenuItem {
        text: "Apply Wallpapers"
        keys: menu.model.applyCommandKeys
        onTriggered: menu.model.postApplyCommand()
    }
}
