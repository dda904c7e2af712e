// The wallpaper's root on Plasma 5: the configuration comes through the `wallpaper` object the
// desktop and the lock screen's greeter hand to a wallpaper package.
import QtQuick 2.15
import QtQuick.Window 2.15

Item {
    id: root

    MoviePlayer {
        anchors.fill: parent
        movie: wallpaper.configuration.Movie || ""
        poster: wallpaper.configuration.Poster || ""
        playing: root.Window.window !== null && root.Window.window.visible
    }
}
