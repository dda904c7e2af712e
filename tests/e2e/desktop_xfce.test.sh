#!/usr/bin/env bash
# XFCE: with xfconfd, xfwm4 and xfdesktop running, an apply puts the lock picture in every
# workspace's backdrop of the monitor and the canvas shows the desktop picture above xfdesktop; an
# outside change to a picture that cannot be shown is not adopted, one to a real picture is (it
# becomes the desktop choice and the lock picture goes back), on the workspace on screen only (one
# out of sight is put back); quit leaves xfdesktop drawing the desktop choice.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=XFCE

start_bare_x 1280x800
start_session_bus
run_bg xfconfd /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
xfconf_up() { dbus-send --session --print-reply --dest=org.xfce.Xfconf /org/xfce/Xfconf org.xfce.Xfconf.ListChannels; }
wait_for 10 xfconf_up || fail "xfconfd did not start"
run_bg xfwm4 xfwm4 --compositor=off
run_bg xfdesktop xfdesktop
xfdesktop_up() { xprop -root XFCE_DESKTOP_WINDOW | grep -q 'window id'; }
wait_for 20 xfdesktop_up || fail "xfdesktop did not start"
# xfdesktop fills in a backdrop for each of xfwm4's four workspaces as it comes up.
workspaces_known() { [ "$(xfconf-query -c xfce4-desktop -l | grep -c '/monitorscreen/workspace[0-9]*/last-image')" -ge 4 ]; }
wait_for 20 workspaces_known || fail "xfdesktop did not fill in the workspaces' backdrops"

make_pair_pictures
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
echo "not a picture" >"$WORK/broken.png"

start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"

backdrops() { xfconf-query -c xfce4-desktop -l -v | awk '$1 ~ /\/last-image$/ {print $2}' | sort -u; }
[ "$(backdrops)" = "$WORK/lock.png" ] || fail "not every backdrop holds the lock picture: $(xfconf-query -c xfce4-desktop -l -v | grep last-image)"
[ "$(xfconf-query -c xfce4-desktop -l | grep -c '/monitorscreen/workspace[0-9]*/last-image')" -ge 4 ] ||
    fail "not every workspace of the monitor was set"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the desktop picture"
cp "$WORK/root.png" "$WORK/applied.png"

desktop_choice() { plindo status | jq -r .desktop; }
workspace0=/backdrop/screen0/monitorscreen/workspace0/last-image
# An outside set waits out the settle period after an apply; then an adoption needs two sweeps four
# seconds apart. A file that is no picture is turned down, which the app says in its log (or it
# puts the lock picture back over a file it cannot read at all): either way it had its look.
turned_down() {
    grep -qF "the pair keeps its own: $1" "$WORK/app.log" ||
        [ "$(xfconf-query -c xfce4-desktop -p "$workspace0")" = "$WORK/lock.png" ]
}
for bad in "$WORK/missing.png" "$WORK/broken.png"; do
    xfconf-query -c xfce4-desktop -p "$workspace0" -s "$bad"
    wait_for 30 turned_down "$bad" || fail "the app never looked at the outside $bad"
    [ "$(desktop_choice)" = "$WORK/desk.png" ] || fail "an outside $bad was adopted"
done

xfconf-query -c xfce4-desktop -p "$workspace0" -s "$WORK/third.png"
adopted() { [ "$(desktop_choice)" = "$WORK/third.png" ]; }
wait_for 15 adopted || fail "the outside change was not adopted: $(plindo status)"
lock_back() { [ "$(backdrops)" = "$WORK/lock.png" ]; }
wait_for 10 lock_back || fail "the lock picture was not set back: $(backdrops)"
wait_for 10 root_pixel_is 1200 760 "40,160,60" || fail "the canvas does not show the adopted picture"

# On another workspace: a change to a workspace out of sight is put back, one to the workspace on
# screen is the user's and is adopted.
wmctrl -s 1
on_workspace_1() { [ "$(xprop -root _NET_CURRENT_DESKTOP | awk '{print $NF}')" = 1 ]; }
wait_for 10 on_workspace_1 || fail "xfwm4 did not switch to workspace 1"
xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace2/last-image -s "$WORK/desk.png"
wait_for 15 lock_back || fail "the workspace out of sight was not put back: $(backdrops)"
[ "$(desktop_choice)" = "$WORK/third.png" ] || fail "a change out of sight was adopted"
xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace1/last-image -s "$WORK/desk.png"
adopted_desk() { [ "$(desktop_choice)" = "$WORK/desk.png" ]; }
wait_for 15 adopted_desk || fail "the change on the workspace on screen was not adopted: $(plindo status)"
wait_for 10 lock_back || fail "the lock picture was not set back: $(backdrops)"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the adopted picture"

quit_desktop_app
[ "$(xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace1/last-image)" = "$WORK/desk.png" ] ||
    fail "quit did not hand the desktop picture to xfdesktop"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "xfdesktop does not draw the desktop picture after quit"
echo "PASS"
