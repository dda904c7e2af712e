#!/usr/bin/env bash
# Plindo's Plasma wallpaper package on KDE's real desktop (kwin_x11 and plasmashell under Xvfb),
# set on the desktop containment through plasmashell's scripting as Plasma's own settings do: the
# movie plays, and it rests while a maximized window hides the desktop, playing on from where it
# stopped once the window goes.
source "$(dirname "$0")/plasma_lib.sh"
# Qt 5's video output draws through OpenGL only: Mesa's software OpenGL under Xvfb. No sound
# server here; the muted movie's player still opens an audio output, so it gets one that discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink

PACKAGE_ID=com.plindo.video
mkdir -p "$XDG_DATA_HOME/plasma/wallpapers"
cp -r "$PLINDO_SOURCE_DIR/dist/plasma/$PACKAGE_ID" "$XDG_DATA_HOME/plasma/wallpapers/"
# Fifteen seconds of red, then 45 of blue, with a moving test picture in the corner: the colour in
# the middle tells which part of the movie shows.
ffmpeg -v error -f lavfi -i color=c=red:s=640x360:r=30:d=15 -f lavfi -i color=c=blue:s=640x360:r=30:d=45 \
    -f lavfi -i testsrc2=s=160x90:r=30:d=60 \
    -filter_complex "[0][1]concat=n=2:v=1[colour];[colour][2]overlay=0:0" -pix_fmt yuv420p "$WORK/halves.mp4"

start_bare_x 1280x800
start_session_bus
start_plasma
set_movie() {
    shell_script "var d = desktops()[0]; d.wallpaperPlugin = '$PACKAGE_ID';
d.currentConfigGroup = ['Wallpaper', '$PACKAGE_ID', 'General']; d.writeConfig('Movie', 'file://$1');"
}
set_movie "$WORK/halves.mp4"

shot() { import -window root "$1" 2>/dev/null; }
# Which part of the movie the middle of the screen shows: red, blue or neither.
half_shown() {
    shot "$WORK/desk.png" || return 1
    local rgb r g b
    rgb=$(pixel_at "$WORK/desk.png" 640 400)
    IFS=, read -r r g b <<<"$rgb"
    if [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ]; then echo red
    elif [ "$b" -gt 200 ] && [ "$r" -lt 60 ] && [ "$g" -lt 60 ]; then echo blue
    else echo "neither ($rgb)"; fi
}
shows() { [ "$(half_shown)" = "$1" ]; }
# The moving corner: two screenshots a second apart differ there.
corner_moves() {
    shot "$WORK/a.png" && sleep 1 && shot "$WORK/b.png" &&
        [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" -crop 320x180+0+0 null: 2>&1)" != "0" ]
}

wait_for 30 shows red || fail "Plasma does not show the movie on the desktop: $(half_shown)"
wait_for 10 corner_moves || fail "the movie on the desktop does not play"
# Another movie set while the desktop shows: it plays from its beginning.
cp "$WORK/halves.mp4" "$WORK/second.mp4"
set_movie "$WORK/second.mp4"
wait_for 10 corner_moves || fail "a movie set while the desktop shows does not play"

# A maximized window hides the desktop; then the movie is set afresh (another file, so it starts
# from its beginning while hidden) and stays hidden for longer than the red part lasts. It rests,
# so once the window goes the desktop shows red, and the movie plays on from there.
xmessage -title plindo-cover "covering the desktop" >"$WORK/cover.log" 2>&1 &
COVER_PID=$!
X_PIDS+=("$COVER_PID")
cover=$(visible_window_named '^plindo-cover$') || fail "the covering window did not come up"
wmctrl -i -r "$cover" -b add,maximized_vert,maximized_horz
wait_for 10 bash -c "xprop -id $cover _NET_WM_STATE | grep -q MAXIMIZED_HORZ" ||
    fail "the window manager did not maximize the covering window"
cp "$WORK/halves.mp4" "$WORK/third.mp4"
set_movie "$WORK/third.mp4"
# The length of the cover is the check itself: longer than the movie's red part (15 s), so a movie
# that played on while hidden would be blue by now. A resting movie gives no sign to wait on.
sleep 20
kill "$COVER_PID"
wait_for 10 window_unmapped "$cover" || fail "the covering window stayed"
# The uncovered desktop is drawn again first (until then the middle shows neither part).
drawn() { [[ "$(half_shown)" != neither* ]]; }
wait_for 10 drawn || fail "the uncovered desktop was not drawn again: $(half_shown)"
shown=$(half_shown)
[ "$shown" = red ] || fail "the movie played on while the desktop was covered: $shown"
wait_for 10 corner_moves || fail "the movie did not play on after the desktop was uncovered"
echo "plasma desktop video: ok"
