// The wallpaper's root on Plasma 6, installed as the package's contents/ui/main.qml in place of
// the Plasma 5 root when the build is for Plasma 6 (PLINDO_PLASMA_MAJOR=6): Plasma 6 hands a
// wallpaper its configuration through a WallpaperItem root. The player is the same component.
import QtQuick
import org.kde.plasma.plasmoid

WallpaperItem {
    id: root

    // As on Plasma 5: the desktop's movie rests while a window hides it, the greeter's always plays.
    Loader {
        id: cover

        active: Qt.application.name === "plasmashell"
        source: "CoverWatcher.qml"
    }

    MoviePlayer {
        anchors.fill: parent
        movie: root.configuration.Movie || ""
        poster: root.configuration.Poster || ""
        playing: root.visible && root.Window.window !== null && root.Window.window.visible
                 && !(cover.item && cover.item.covered)
    }
}
