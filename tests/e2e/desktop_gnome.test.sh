#!/usr/bin/env bash
# GNOME settings under mutter: an apply names the lock picture in picture-uri and
# picture-uri-dark (zoomed); the canvas shows the desktop picture and stays below an ordinary
# window, also after it is drawn again; an outside `gsettings set` is adopted.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile

start_bare_x 1280x800
start_session_bus
run_bg mutter mutter --x11 --replace --sm-disable
mutter_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 20 mutter_up || fail "mutter did not start"

make_pair_pictures
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
convert -size 300x200 xc:'rgb(250,220,0)' "$WORK/ordinary.png"

start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
lock_uri="'file://$WORK/lock.png'"
setting() { gsettings get org.gnome.desktop.background "$1"; }
[ "$(setting picture-uri)" = "$lock_uri" ] || fail "picture-uri is $(setting picture-uri)"
[ "$(setting picture-uri-dark)" = "$lock_uri" ] || fail "picture-uri-dark is $(setting picture-uri-dark)"
[ "$(setting picture-options)" = "'zoom'" ] || fail "picture-options is $(setting picture-options)"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the desktop picture"

# An ordinary window opened afterwards stays above the canvas, also once the canvas is drawn anew.
run_bg ordinary display -geometry +400+300 "$WORK/ordinary.png"
wait_for 10 root_pixel_is 550 400 "250,220,0" || fail "an ordinary window is not above the canvas"
cp "$WORK/root.png" "$WORK/with-window.png"
out=$(plindo apply --desktop "$WORK/third.png" --lock "$WORK/lock.png") || fail "second apply failed: $out"
wait_for 10 root_pixel_is 1200 760 "40,160,60" || fail "the canvas does not show the new desktop picture"
root_pixel_is 550 400 "250,220,0" || fail "the canvas came above the ordinary window"

# An outside set made within the settle period after an apply waits it out, then is adopted and
# the lock picture goes back.
gsettings set org.gnome.desktop.background picture-uri "file://$WORK/desk.png"
adopted() { [ "$(plindo status | jq -r .desktop)" = "$WORK/desk.png" ]; }
wait_for 15 adopted || fail "the outside change was not adopted: $(plindo status)"
lock_back() { [ "$(setting picture-uri)" = "$lock_uri" ]; }
wait_for 10 lock_back || fail "the lock picture was not set back: $(setting picture-uri)"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the adopted picture"
quit_desktop_app
echo "PASS"
