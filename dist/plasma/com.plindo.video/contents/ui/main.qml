// The wallpaper's root on Plasma 5: the configuration comes through the `wallpaper` object the
// desktop and the lock screen's greeter hand to a wallpaper package.
import QtQuick 2.15
import QtQuick.Window 2.15

Item {
    id: root

    // On the desktop the movie rests while nobody can see it; the lock screen's greeter shows
    // nothing but the wallpaper and the login, so there it always plays.
    readonly property bool onDesktop: Qt.application.name === "plasmashell"

    Loader {
        id: cover

        active: root.onDesktop
        source: "CoverWatcher.qml"
    }

    MoviePlayer {
        anchors.fill: parent
        movie: wallpaper.configuration.Movie || ""
        poster: wallpaper.configuration.Poster || ""
        playing: root.visible && root.Window.window !== null && root.Window.window.visible
                 && !(cover.item && cover.item.covered)
    }
}
