#!/usr/bin/env bash
# An image pair saved in the defaults is armed at launch: the lock image becomes every display's
# system wallpaper and the desktop image covers every screen from a desktop-level window (desktop
# type, on every workspace, off task lists and pagers, as the X server reports them). A picture the
# user sets elsewhere is adopted once the settle period is over, and quitting hands the desktop
# image back.
source "$(dirname "$0")/lib.sh"

host init
start_x
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"
convert -size 1600x900 xc:'#3060c0' "$WORK/lock.png"
convert -size 1600x900 xc:'#30a040' "$WORK/other.png"
host defaults write PlindoDesktopImagePath -string "$WORK/desk.png"
host defaults write PlindoDesktopSourceKind -string image
host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
host defaults write PlindoLoginSourceKind -string image
start_app --launched-at-login

lock_url="file://$WORK/lock.png"
all_show() {
    [ "$(host status | jq -r --arg u "$1" '[.displays[] | .systemWallpaper == $u] | all')" = "true" ]
}
wait_for 10 all_show "$lock_url" || fail "the lock image is not every display's system wallpaper: $(host status | jq -c .displays)"

# The canvas covers each screen with the desktop image (red), whatever the system wallpaper is.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
covered() {
    screenshot 0 "$WORK/s0.png" && screenshot 1 "$WORK/s1.png" &&
    [ "$(pixel "$WORK/s0.png" 960 540)" = "192,48,48" ] && [ "$(pixel "$WORK/s0.png" 5 5)" = "192,48,48" ] &&
    [ "$(pixel "$WORK/s1.png" 640 360)" = "192,48,48" ] && [ "$(pixel "$WORK/s1.png" 1275 715)" = "192,48,48" ]
}
wait_for 15 covered || fail "the desktop image does not cover both screens ($(pixel "$WORK/s0.png" 960 540) / $(pixel "$WORK/s1.png" 640 360))"

# Each canvas window is a desktop-level window, as the window manager sees it: of the desktop
# type, left out of task lists and pagers, and on every workspace (sticky: all desktops, and the
# sticky state itself where the window manager supports it; openbox does not and drops it).
canvases=$(xdotool search --onlyvisible --name '^PlindoCanvas$' 2>/dev/null) || fail "no canvas window is mapped"
[ "$(wc -w <<<"$canvases")" -eq 2 ] || fail "expected one canvas window per screen, found: $canvases"
expected_hints=('_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP' _NET_WM_STATE_SKIP_TASKBAR
    _NET_WM_STATE_SKIP_PAGER '_NET_WM_DESKTOP(CARDINAL) = 4294967295')
xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_STICKY && expected_hints+=(_NET_WM_STATE_STICKY)
for window in $canvases; do
    hints=$(xprop -id "$window" _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP)
    for expected in "${expected_hints[@]}"; do
        grep -qF -- "$expected" <<<"$hints" || fail "canvas window $window lacks $expected: $hints"
    done
done

# The user picks another picture in the system settings: one picked within the pair's settle period
# (15 s) waits it out, then is adopted within two sweeps. The launch's own resets (2 and 8 s) may
# put the lock image back over an early pick; the user then picks it again.
first=$(host status | jq -r '.displays[0].number')
adopted() { [ "$(host defaults read PlindoDesktopImagePath)" = "$WORK/other.png" ]; }
shows_other() {
    [ "$(host status | jq -r --argjson n "$first" '.displays[] | select(.number == $n) | .systemWallpaper')" = "file://$WORK/other.png" ]
}
picked_and_adopted() { adopted || { shows_other || host wallpaper "$first" "$WORK/other.png"; false; }; }
wait_for 25 picked_and_adopted || fail "the outside picture was not adopted within two sweeps"
wait_for 5 all_show "$lock_url" || fail "the lock image did not come back after adoption"

quit_app 3
all_show "file://$WORK/other.png" || fail "quit did not hand the desktop image back: $(host status | jq -c .displays)"
echo "image pair: ok"
