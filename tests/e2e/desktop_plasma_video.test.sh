#!/usr/bin/env bash
# KDE Plasma with movies: a video desktop plays inside plasmashell through Plindo's wallpaper plugin
# (screenshots a second apart differ, none black, also across loop points) while the locker keeps
# the lock picture; a video lock screen goes on the locker through the same plugin, without a
# re-encode, and KDE's lock screen greeter in test mode plays it while the desktop shows the
# picture; a file that is no movie is turned down and changes nothing. Quit leaves both as they
# are.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
# Qt 5's video output draws through OpenGL only, so Plasma runs on Mesa's software OpenGL under
# Xvfb; with no sound server the muted movie's player gets an audio output that discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink
# plasmashell's file workers outlive it; they are this test's alone, named by its runtime folder.
plasma_cleanup() {
    local status=$?
    pkill -KILL -f -- "local:$XDG_RUNTIME_DIR/" 2>/dev/null || true
    (exit "$status")
    cleanup
}
trap plasma_cleanup EXIT
GREETER=/usr/lib/x86_64-linux-gnu/libexec/kscreenlocker_greet

start_bare_x 1280x800
start_session_bus
run_bg kwin kwin_x11
run_bg plasmashell plasmashell
containment_up() {
    [ "$(qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript \
        'print(desktops().length)')" -ge 1 ]
}
wait_for 60 containment_up || fail "plasmashell did not come up with a desktop containment"

# A one-second clip with motion everywhere: every second of checks crosses a loop point.
ffmpeg -v error -f lavfi -i testsrc2=size=640x400:rate=30 -t 1 -pix_fmt yuv420p "$WORK/clip.mp4"
convert -size 1600x1000 xc:'rgb(200,40,40)' "$WORK/desk.png"
convert -size 1600x1000 xc:'rgb(40,60,200)' "$WORK/lock.png"

locker() {
    local plugin
    plugin=$(kreadconfig5 --file kscreenlockerrc --group Greeter --key WallpaperPlugin)
    echo "$plugin $(kreadconfig5 --file kscreenlockerrc --group Greeter --group Wallpaper \
        --group "$plugin" --group General --key "$1")"
}
status_of() { plindo status | jq -r ".$1"; }
# The part of the screen the app's window never covers, above Plasma's panel.
REGION=400x300+850+400
shot() { import -window root "$1" 2>/dev/null && convert "$1" -crop "$REGION" +repage "$1"; }
dark() { awk "BEGIN { exit !($(convert "$1" -format '%[fx:mean]' info:) < 0.05) }"; }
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
for n in $(seq 20); do
    shot "$WORK/loop.png" && ! dark "$WORK/loop.png" || fail "screenshot $n across the loop points is black"
done

out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/clip.mp4") || fail "apply failed: $out"
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "the locker shows $(locker Movie)"
[ "$(status_of lock)" = "$WORK/clip.mp4" ] || fail "the lock choice is not the movie itself: $(plindo status)"
wait_for 20 root_pixel_is 1100 600 "200,40,40" || fail "Plasma does not draw the desktop picture"
"$GREETER" --testing >"$WORK/greeter.log" 2>&1 &
greeter=$!
X_PIDS+=("$greeter")
wait_for 30 playing || fail "the lock screen greeter does not play the movie"
kill "$greeter"
wait "$greeter" 2>/dev/null || true

# A file that is no movie is turned down with the reason; the locker keeps the movie it plays.
echo "not a movie" >"$WORK/broken.mp4"
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/broken.mp4" 2>&1) &&
    fail "an apply with a broken movie succeeded: $out"
grep -q "can't play broken.mp4" <<<"$out" || fail "the apply's error does not say why: $out"
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "a refused movie changed the locker: $(locker Movie)"

quit_desktop_app
[ "$(locker Movie)" = "com.plindo.video file://$WORK/clip.mp4" ] || fail "quit changed the locker: $(locker Movie)"
sleep 2
root_pixel_is 1100 600 "200,40,40" || fail "Plasma does not draw the desktop picture after quit"
echo "PASS"
