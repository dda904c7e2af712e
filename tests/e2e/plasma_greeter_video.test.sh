#!/usr/bin/env bash
# Plindo's Plasma wallpaper package on KDE's real lock screen: kscreenlocker_greet in its test mode,
# with the locker's wallpaper set through KConfig's own tool to com.plindo.video, plays the movie
# muted and looping, covering the whole screen; across its loop points no frame falls back to black;
# a movie it cannot play leaves the poster on the screen instead.
source "$(dirname "$0")/desktop_lib.sh"

GREETER=/usr/lib/x86_64-linux-gnu/libexec/kscreenlocker_greet
SHOTS=${PLINDO_E2E_SHOTS:-} # a folder to keep the screenshots in, for looking at them
keep() { [ -z "$SHOTS" ] || { mkdir -p "$SHOTS" && cp "$1" "$SHOTS/$2.png"; }; }
PACKAGE_ID=com.plindo.video
mkdir -p "$XDG_DATA_HOME/plasma/wallpapers"
cp -r "$PLINDO_SOURCE_DIR/dist/plasma/$PACKAGE_ID" "$XDG_DATA_HOME/plasma/wallpapers/"

# A one-second square clip with motion everywhere: on the 16:10 screen the cover rule crops its top
# and bottom and leaves no bars at the sides, and every second of checks crosses a loop point.
make_clip "$WORK/clip.mp4" 360x360 1
POSTER_COLOUR="40,120,200"
convert -size 320x200 "xc:rgb($POSTER_COLOUR)" "$WORK/poster.png"
echo "not a movie" >"$WORK/broken.mp4"

# Qt 5's video output draws through OpenGL only (the software scene graph shows no frames), so the
# greeter runs on Mesa's software OpenGL under Xvfb. This machine has no sound server; the muted
# movie's player still opens an audio output, so it gets one that discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink
start_bare_x 1280x800
start_session_bus

GREETER_PID=""
# Writes the locker's wallpaper as Plindo's host does (KConfig's tool, never the file by hand) and
# starts the greeter afresh on it.
start_greeter() { # movie file, poster file
    local group=(--file kscreenlockerrc --group Greeter)
    kwriteconfig5 "${group[@]}" --key WallpaperPlugin "$PACKAGE_ID"
    group+=(--group Wallpaper --group "$PACKAGE_ID" --group General)
    kwriteconfig5 "${group[@]}" --key Movie "file://$1"
    kwriteconfig5 "${group[@]}" --key Poster "file://$2"
    if [ -n "$GREETER_PID" ]; then kill "$GREETER_PID"; wait "$GREETER_PID" 2>/dev/null || true; fi
    "$GREETER" --testing >>"$WORK/greeter.log" 2>&1 &
    GREETER_PID=$!
    X_PIDS+=("$GREETER_PID")
}

shot() { import -window root "$1" 2>/dev/null; }
# The mean brightness (0-1) of image $1, or of its region $2 (a geometry such as 16x800+0+0).
brightness() { convert "$1" ${2:+-crop "$2" +repage} -format '%[fx:mean]' info:; }
dark() { awk "BEGIN { exit !($(brightness "$@") < 0.05) }"; }

poster_in() { [ "$(pixel_at "$1" 640 600)" = "$POSTER_COLOUR" ]; }
# Ends the test at once when the greeter is gone (its log, printed on failure, says so).
greeter_alive() {
    kill -0 "$GREETER_PID" 2>/dev/null || { echo "FAIL: the greeter exited" >>"$WORK/greeter.log"; exit 1; }
}
# A frame of the movie: neither black nor the poster, which shows until the first frame.
movie_frame() { greeter_alive && shot "$1" && ! dark "$1" && ! poster_in "$1"; }
# Two screenshots a second apart differ and both show the movie: it plays.
playing() {
    movie_frame "$WORK/first.png" || return 1
    sleep 1
    movie_frame "$WORK/second.png" || return 1
    [ "$(compare -metric AE "$WORK/first.png" "$WORK/second.png" null: 2>&1)" != "0" ]
}

start_greeter "$WORK/clip.mp4" "$WORK/poster.png"
wait_for 20 playing || { keep "$WORK/second.png" not-playing; fail "the greeter does not play the movie"; }
keep "$WORK/first.png" greeter-playing-1
keep "$WORK/second.png" greeter-playing-2
for strip in 16x800+0+0 16x800+1264+0; do
    ! dark "$WORK/second.png" "$strip" || fail "the movie does not cover the screen: the strip $strip is black"
done
# A run of screenshots over several loop points: none falls back to the poster or the black beneath.
for n in $(seq 40); do
    movie_frame "$WORK/loop.png" || fail "screenshot $n across the loop points shows no movie frame"
done

# A file the player cannot play: the poster stays, the locker is not left black.
start_greeter "$WORK/broken.mp4" "$WORK/poster.png"
poster_shown() { greeter_alive && shot "$WORK/broken.png" && poster_in "$WORK/broken.png"; }
wait_for 20 poster_shown || fail "the greeter does not show the poster for a movie it cannot play"
keep "$WORK/broken.png" greeter-poster
echo "plasma greeter video: ok"
