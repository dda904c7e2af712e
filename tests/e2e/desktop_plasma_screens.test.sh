#!/usr/bin/env bash
# KDE Plasma on two screens side by side (kwin_x11 and plasmashell on an X server with two RandR
# outputs): Plasma has a desktop containment on each, and an apply gives every one of them the
# desktop choice, a picture and then a movie, each drawn on both screens, while the locker gets the
# lock picture. Quit with the movie desktop hands the movie's poster frame to the locker, which
# KDE's lock screen greeter shows on both screens; the desktops keep the movie.
source "$(dirname "$0")/plasma_lib.sh"
# Qt 5's video output draws through OpenGL only: Mesa's software OpenGL. No sound server here; the
# muted movie's player still opens an audio output, so it gets one that discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink

start_two_screens
start_session_bus
start_plasma 2
make_pair_pictures
# Two seconds of green (40,160,60) with a moving test card in its top-left corner: the middle of
# a screen tells the movie (or its first frame) from the pictures, the corner tells it plays.
GREEN="40,160,60"
ffmpeg -v error -f lavfi -i color=c=0x28A03C:s=640x400:r=30:d=2 -f lavfi -i testsrc2=s=160x100:r=30:d=2 \
    -filter_complex "[0][1]overlay=0:0" -pix_fmt yuv420p "$WORK/clip.mp4"

# Each desktop containment as "screen plugin file", the file its plugin shows, in screen order.
containments() {
    shell_script "var all = desktops(), out = [];
for (var i = 0; i < all.length; ++i) { var d = all[i], plugin = d.wallpaperPlugin;
d.currentConfigGroup = ['Wallpaper', plugin, 'General'];
out.push(d.screen + ' ' + plugin + ' ' + d.readConfig(plugin == 'org.kde.image' ? 'Image' : 'Movie', '')); }
print(out.sort().join('\n'));"
}
# Both containments (screens 0 and 1, no other) show plugin $1 with the same file, which is $2 when
# given.
both_show() {
    local lines
    lines=$(containments)
    [ "$(cut -d' ' -f1 <<<"$lines" | tr '\n' ' ')" = "0 1 " ] &&
        [ "$(cut -d' ' -f2- <<<"$lines" | sort -u | wc -l)" = 1 ] &&
        [[ "$(head -1 <<<"$lines")" == "0 $1 file://${2:-}"* ]]
}
shown_file() { containments | head -1 | cut -d' ' -f3; }
# Whether colour $1 is within 16 of colour $2 in every channel (a movie's colours shift a little).
near() {
    local r g b R G B
    IFS=, read -r r g b <<<"$1"
    IFS=, read -r R G B <<<"$2"
    (((r - R) ** 2 < 256 && (g - G) ** 2 < 256 && (b - B) ** 2 < 256))
}
# The middle of each screen's area above Plasma's panel, in one screenshot of both: colour $1.
LEFT="1100 500" RIGHT="2380 500"
screens_show() {
    import -window root "$WORK/root.png" 2>/dev/null &&
        near "$(pixel_at "$WORK/root.png" $LEFT)" "$1" && near "$(pixel_at "$WORK/root.png" $RIGHT)" "$1"
}
# The movie plays on both screens: their top-left corners change within a second, neither black.
corners_move() {
    local a b screen
    import -window root "$WORK/a.png" 2>/dev/null && sleep 1 && import -window root "$WORK/b.png" 2>/dev/null || return 1
    for screen in 320x200+0+0 320x200+1280+0; do
        ! dark "$WORK/b.png" "$screen" &&
            [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" -crop "$screen" null: 2>&1)" != "0" ] || return 1
    done
}

start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "the locker shows $(locker Image)"
wait_for 20 both_show org.kde.image || fail "not every desktop containment has the picture: $(containments)"
picture=$(shown_file)
[ -f "${picture#file://}" ] && [ "$(pixel_at "${picture#file://}" 10 10)" = "200,40,40" ] ||
    fail "the containments show $picture, not the desktop picture"
wait_for 20 screens_show "200,40,40" || fail "Plasma does not draw the desktop picture on both screens"
keep "$WORK/root.png" screens-picture

out=$(plindo apply --desktop "$WORK/clip.mp4" --lock "$WORK/lock.png") || fail "apply failed: $out"
wait_for 20 both_show com.plindo.video "$WORK/clip.mp4" ||
    fail "not every desktop containment plays the movie: $(containments)"
wait_for 30 screens_show "$GREEN" || fail "Plasma does not draw the movie on both screens"
wait_for 20 corners_move || fail "the movie does not play on both screens"
keep "$WORK/b.png" screens-movie
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "the locker changed: $(locker Image)"

quit_desktop_app
# The lock screen keeps a picture of its own on Plasma: quit leaves it the lock choice, and the
# desktops keep playing the movie.
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "quit changed the locker: $(locker Image)"
both_show com.plindo.video "$WORK/clip.mp4" || fail "quit changed the desktops: $(containments)"
greeter_shows_lock() { screens_show "40,60,200"; }
start_greeter
wait_for 30 greeter_shows_lock || fail "the greeter does not show the lock picture on both screens"
keep "$WORK/root.png" screens-greeter-after-quit
echo "PASS"
