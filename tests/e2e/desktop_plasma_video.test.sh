#!/usr/bin/env bash
# KDE Plasma with movies: a video desktop plays inside plasmashell through Plindo's wallpaper plugin
# (screenshots a second apart differ, none black, also across loop points) while the locker keeps
# the lock picture; a video lock screen goes on the locker through the same plugin, without a
# re-encode, and KDE's lock screen greeter in test mode plays it while the desktop shows the
# picture; a file that is no movie is turned down and changes nothing. Quit leaves both as they
# are: the desktop picture, and the movie the greeter plays.
source "$(dirname "$0")/plasma_lib.sh"
# Qt 5's video output draws through OpenGL only, so Plasma runs on Mesa's software OpenGL under
# Xvfb; with no sound server the muted movie's player gets an audio output that discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink

start_bare_x 1280x800
start_session_bus
start_plasma

# A one-second clip with motion everywhere: every second of checks crosses a loop point.
ffmpeg -v error -f lavfi -i testsrc2=size=640x400:rate=30 -t 1 -pix_fmt yuv420p "$WORK/clip.mp4"
convert -size 1600x1000 xc:'rgb(200,40,40)' "$WORK/desk.png"
convert -size 1600x1000 xc:'rgb(40,60,200)' "$WORK/lock.png"

# The part of the screen the app's window never covers, above Plasma's panel.
REGION=400x300+850+400
shot() { import -window root "$1" 2>/dev/null && convert "$1" -crop "$REGION" +repage "$1"; }
# Two screenshots a second apart differ and neither is black: a movie plays.
playing() {
    shot "$WORK/first.png" && ! dark "$WORK/first.png" || return 1
    sleep 1
    shot "$WORK/second.png" && ! dark "$WORK/second.png" || return 1
    [ "$(compare -metric AE "$WORK/first.png" "$WORK/second.png" null: 2>&1)" != "0" ]
}

start_desktop_app
out=$(plindo apply --desktop "$WORK/clip.mp4" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "the locker shows $(locker Image)"
wait_for 30 playing || fail "Plasma's desktop does not play the movie"
# The app started at login with its window hidden, so no preview made the movie's poster; the
# containments get it all the same, a picture of the movie's own size.
desktop_entry() {
    qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "var d = desktops()[0];
d.currentConfigGroup = ['Wallpaper', 'com.plindo.video', 'General']; print(d.readConfig('$1', ''));"
}
poster_on() {
    local poster
    poster=$(desktop_entry Poster)
    [ -n "$poster" ] && [ "$(identify -format '%m %wx%h' "${poster#file://}" 2>/dev/null)" = "PNG 640x400" ]
}
wait_for 25 poster_on || fail "the movie's poster did not reach Plasma's desktop: '$(desktop_entry Poster)'"
[ "$(desktop_entry Movie)" = "file://$WORK/clip.mp4" ] || fail "the desktop's movie is $(desktop_entry Movie)"
wait_for 10 playing || fail "Plasma's desktop stopped playing the movie when its poster came"
for n in $(seq 20); do
    shot "$WORK/loop.png" && ! dark "$WORK/loop.png" || fail "screenshot $n across the loop points is black"
done

out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/clip.mp4") || fail "apply failed: $out"
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "the locker shows $(locker Movie)"
[ "$(status_of lock)" = "$WORK/clip.mp4" ] || fail "the lock choice is not the movie itself: $(plindo status)"
wait_for 20 root_pixel_is 1100 600 "200,40,40" || fail "Plasma does not draw the desktop picture"
start_greeter
wait_for 30 playing || fail "the lock screen greeter does not play the movie"
stop_greeter

# A file that is no movie is turned down with the reason; the locker keeps the movie it plays.
echo "not a movie" >"$WORK/broken.mp4"
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/broken.mp4" 2>&1) &&
    fail "an apply with a broken movie succeeded: $out"
grep -q "broken.mp4.*isn't a movie Plindo can play" <<<"$out" || fail "the apply's error does not say why: $out"
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "a refused movie changed the locker: $(locker Movie)"

quit_desktop_app
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "quit changed the locker: $(locker Movie)"
# plasmashell answering a script now has taken every change the app sent it before it quit.
desktop_entry Movie >/dev/null || fail "plasmashell does not answer after the app quit"
root_pixel_is 1100 600 "200,40,40" || fail "Plasma does not draw the desktop picture after quit"
# KDE's lock screen still plays the movie.
start_greeter
wait_for 30 playing || fail "the lock screen greeter does not play the movie after quit"
keep "$WORK/second.png" plasma-greeter-movie-after-quit
echo "PASS"
