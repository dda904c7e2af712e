#!/usr/bin/env bash
# MATE under marco: an apply names the lock picture in org.mate.background picture-filename
# (zoomed); the canvas shows the desktop picture below an ordinary window, on every workspace
# (also on screen after switching), out of task lists and pagers, and never takes the focus.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=MATE GSETTINGS_BACKEND=keyfile

start_bare_x 1280x800
start_session_bus
run_bg marco marco --replace
marco_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 20 marco_up || fail "marco did not start"

make_pair_pictures
convert -size 300x200 xc:'rgb(250,220,0)' "$WORK/ordinary.png"

start_desktop_app --desktop mate
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
setting() { gsettings get org.mate.background "$1"; }
[ "$(setting picture-filename)" = "'$WORK/lock.png'" ] || fail "picture-filename is $(setting picture-filename)"
[ "$(setting picture-options)" = "'zoom'" ] || fail "picture-options is $(setting picture-options)"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the canvas does not show the desktop picture"

# Below an ordinary window opened afterwards.
run_bg ordinary display -geometry +400+300 "$WORK/ordinary.png"
wait_for 10 root_pixel_is 550 400 "250,220,0" || fail "an ordinary window is not above the canvas"
root_pixel_is 1200 760 "200,40,40" || fail "the canvas is gone beside the ordinary window"
cp "$WORK/root.png" "$WORK/with-window.png"

# As marco sees it: of the desktop type, out of task lists and pagers, on every workspace.
canvas=$(xdotool search --onlyvisible --name '^PlindoCanvas$' | head -1) || fail "no canvas window is mapped"
hints=$(xprop -id "$canvas" _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP)
for expected in '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP' _NET_WM_STATE_SKIP_TASKBAR \
    _NET_WM_STATE_SKIP_PAGER '_NET_WM_DESKTOP(CARDINAL) = 4294967295'; do
    grep -qF -- "$expected" <<<"$hints" || fail "the canvas lacks $expected: $hints"
done

# A click on the desktop leaves the focus where it was, never on the canvas.
active() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
xdotool mousemove 1100 700 click 1
# A click that changes nothing leaves no sign that marco has handled it: a short wait stands in.
sleep 0.5
[ "$(printf '%d' "$(active)")" != "$canvas" ] || fail "the canvas took the focus"

# On the second workspace the canvas is on screen too (the ordinary window stays on the first).
[ "$(xprop -root _NET_NUMBER_OF_DESKTOPS | awk '{print $NF}')" -ge 2 ] || fail "marco has one workspace"
wmctrl -s 1
on_workspace_1() { [ "$(xprop -root _NET_CURRENT_DESKTOP | awk '{print $NF}')" = 1 ]; }
wait_for 10 on_workspace_1 || fail "marco did not switch to workspace 1"
wait_for 10 root_pixel_is 550 400 "200,40,40" || fail "the canvas is not on the second workspace"
cp "$WORK/root.png" "$WORK/workspace-1.png"
[ -n "${PLINDO_E2E_KEEP:-}" ] && cp "$WORK/with-window.png" "$WORK/workspace-1.png" "$PLINDO_E2E_KEEP/"
quit_desktop_app
echo "PASS"
