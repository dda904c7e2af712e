pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Plindo.Design
import Plindo.Ui

// The actions of a preview, shared by its "More options" button and its context menu.
PlindoMenu {
    id: menu
    required property WallpaperViewportModel viewport

    PlindoMenuItem { text: "Choose File…"; onTriggered: menu.viewport.pick() }
    PlindoMenuItem { text: menu.viewport.inSystemTerms("Browse Apple Wallpapers…"); onTriggered: menu.viewport.browse() }
    PlindoMenuSeparator { visible: menu.viewport.hasUrl }
    PlindoMenuItem { text: menu.viewport.inSystemTerms("Show in Finder"); visible: menu.viewport.hasUrl; onTriggered: menu.viewport.showInFinder() }
    PlindoMenuItem { text: "Remove"; destructive: true; visible: menu.viewport.hasUrl; onTriggered: menu.viewport.clear() }
}
