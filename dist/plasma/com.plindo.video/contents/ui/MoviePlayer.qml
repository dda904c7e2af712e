// The movie wallpaper itself, shared by the Plasma 5 and Plasma 6 roots: one movie, muted, filling
// the area by the cover rule and looping; the poster underneath shows until the first frame covers
// it (and stays when the movie cannot play, so there is always something drawn).
// Only what Qt 5.15's and Qt 6's QtMultimedia have in common is used here: Qt 6 offers `Video`
// under the 5.x import too, but not `MediaPlayer` or `VideoOutput`, so their enumerations are
// spelled by the values both versions share.
import QtQuick 2.15
import QtMultimedia 5.15

Item {
    id: player

    // File URLs; an empty movie shows the poster alone.
    property string movie
    property string poster
    // False while nobody can see the wallpaper (screen off, desktop covered): the decoder rests.
    property bool playing: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Image {
        anchors.fill: parent
        source: player.poster
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }

    Video {
        id: video

        anchors.fill: parent
        source: player.movie
        muted: true
        loops: -1 // MediaPlayer.Infinite
        fillMode: Qt.KeepAspectRatioByExpanding
        // The player takes a new source only after this signal: a play() from inside it is lost
        // and a movie changed while playing would stand still.
        onSourceChanged: Qt.callLater(player.follow)
        Component.onCompleted: {
            // Qt 5's output empties itself when the player stops at the end of each pass, which
            // would flash the poster (or black) at every loop; the last frame bridges the seam.
            if ("flushMode" in video)
                video.flushMode = 2; // VideoOutput.LastFrame
            player.follow();
        }
    }

    onPlayingChanged: follow()

    // play() while playing and pause() while paused do nothing, so this is safe to call again.
    function follow() {
        if (video.source == "")
            return;
        if (playing)
            video.play();
        else
            video.pause();
    }
}
