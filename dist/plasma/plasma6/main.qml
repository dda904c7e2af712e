// The wallpaper's root on Plasma 6, installed as the package's contents/ui/main.qml in place of
// the Plasma 5 root when the build is for Plasma 6 (PLINDO_PLASMA_MAJOR=6): Plasma 6 hands a
// wallpaper its configuration through a WallpaperItem root. The player is the same component.
import QtQuick
import org.kde.plasma.plasmoid

WallpaperItem {
    id: root

    MoviePlayer {
        anchors.fill: parent
        movie: root.configuration.Movie || ""
        poster: root.configuration.Poster || ""
        playing: root.Window.window !== null && root.Window.window.visible
    }
}
