#!/usr/bin/env bash
# The demo's first run, as `make run` starts it: every display shows the default picture the demo
# host starts with (drawn by the stand-in desktop, as the system draws its wallpaper) before Plindo
# arms and again after it quits; the first apply can fall back on that picture, so setting one side
# works; and a picture from the catalog is named as the catalog names it.
source "$(dirname "$0")/lib.sh"

host init --os-version 26.1 --demo >/dev/null
default=$(host status | jq -r '.displays[0].systemWallpaper // empty')
[ -z "$default" ] || fail "no display is known before the app runs, yet one showed $default"
desktop_pictures="$ROOT/System/Library/Desktop Pictures"

start_x
host desktop >"$WORK/desktop.log" 2>&1 &
X_PIDS+=($!)

# Whether screen $1 ($2 x $3) shows picture $4 scaled to cover (all but a few pixels alike).
screen_shows() { # screen, width, height, picture, label
    local shot="$WORK/screen$1-$5.png" differing
    screenshot "$1" "$shot" || return 1
    convert "$4" -resize "$2x$3^" -gravity center -extent "$2x$3" "$WORK/expected$1.png"
    differing=$(compare -metric AE -fuzz 12% "$shot" "$WORK/expected$1.png" null: 2>&1 || true)
    [ "${differing%% *}" -lt $(($2 * $3 / 20)) ]
}
both_screens_show() { # picture, label
    screen_shows 0 1920 1080 "$1" "$2" && screen_shows 1 1280 720 "$1" "$2"
}
default="$desktop_pictures/Sequoia Sunrise.jpg"
wait_for 30 both_screens_show "$default" before ||
    fail "before Plindo runs the screens do not show the default picture; see $WORK/screen*-before.png"

start_app
# With nothing saved, a desktop set alone falls back on the lock screen the system shows now.
still="$desktop_pictures/Lake 1.jpg"
"$APP" apply --desktop "$still" >"$WORK/apply.out" 2>&1 || fail "apply --desktop alone failed: $(cat "$WORK/apply.out")"
[ "$(host status | jq -r '.displays[0].systemWallpaper')" != null ] ||
    fail "the displays the app sees show no system wallpaper"
status=$("$APP" status) || fail "status failed"
[ "$(jq -r .desktopName <<<"$status")" = "Lake 1" ] || fail "the desktop is not named: $status"
[ "$(jq -r .lockName <<<"$status")" = "Sequoia Sunrise" ] ||
    fail "the lock side did not fall back on the default picture: $status"

# At quit the desktop choice is handed back as the system wallpaper, and the stand-in desktop
# shows it where Plindo's canvas was.
quit_app 10
wait_for 30 both_screens_show "$still" after ||
    fail "after quit the screens do not show the handed-back picture; see $WORK/screen*-after.png"
echo "demo_first_run: ok"
