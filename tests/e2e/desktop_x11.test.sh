#!/usr/bin/env bash
# Plain X11 under openbox: an apply draws the lock picture as the root window's picture and
# publishes it in _XROOTPMAP_ID; the canvas shows the desktop picture; after quit the root shows
# the desktop picture, left there for the session.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

start_bare_x 1280x800
start_session_bus
start_openbox

make_pair_pictures

start_desktop_app
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' && fail "a root picture before any apply"
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[[ "$out" == "Done. "* ]] || fail "apply did not say what the system did: $out"
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' || fail "_XROOTPMAP_ID is not set after an apply"
[ "$(xprop -root _XROOTPMAP_ID | awk '{print $NF}')" = "$(xprop -root ESETROOT_PMAP_ID | awk '{print $NF}')" ] ||
    fail "ESETROOT_PMAP_ID does not name the same picture"
plindo status | jq -e --arg l "$WORK/lock.png" '[.displays[] | .wallpaper == $l] | all' >/dev/null ||
    fail "the root picture does not read back as the lock picture: $(plindo status)"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the desktop picture"

quit_desktop_app
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the root does not show the desktop picture after quit"
root_pixel_is 10 10 "200,40,40" || fail "the root picture does not cover the screen"
# Without a system bus the lock, sleep and battery are not watched: one line each, and the app ran on.
[ "$(grep -c '^Plindo: .*lock and sleep are not watched' "$WORK/app.log")" -eq 1 ] ||
    fail "not one line about the missing lock watch: $(cat "$WORK/app.log")"
[ "$(grep -c '^Plindo: .*battery is not watched' "$WORK/app.log")" -eq 1 ] ||
    fail "not one line about the missing battery watch: $(cat "$WORK/app.log")"
echo "PASS"
