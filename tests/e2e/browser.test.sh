#!/usr/bin/env bash
# The wallpaper browser as a person uses it, on a demo host whose downloads come from the loopback
# HTTPS demo server: a search narrows the grid; a still that is on disk becomes the desktop through
# its tile's hover button; an aerial that is not on disk downloads (its tile shows the progress)
# and plays live on the lock screen; in Still mode an aerial's poster frame becomes the desktop;
# and an aerial the server does not have ends in the alert and changes nothing.
source "$(dirname "$0")/lib.sh"

SERVER="$PLINDO_BINARY_DIR/tools/plindo-demo-server/plindo-demo-server"

host init --os-version 26.1 --demo >/dev/null
home=$(host status | jq -r .home)
manifest="$home/Library/Application Support/com.apple.wallpaper/aerials/manifest/entries.json"
aerial_id() { jq -r --arg name "$1" '.assets[] | select(.accessibilityLabel == $name) | .id' "$manifest"; }
kelp=$(aerial_id "Kelp Forest")
fog=$(aerial_id "Golden Gate Fog")

# The server makes and serves only the two aerials used here (any other path answers 404), each
# slowly enough for its progress to be seen, on a free port that it announces to the host.
downloads="$ROOT/.plindo-host/demo-downloads.json"
jq --arg a "/aerials/$kelp.mov" --arg b "/aerials/$fog.mov" \
    '[.[] | select(.path == $a or .path == $b)]' "$downloads" >"$WORK/downloads.json"
mv "$WORK/downloads.json" "$downloads"
"$SERVER" --root "$ROOT" --port 0 --throttle 30000 >"$WORK/server.log" 2>&1 &
X_PIDS+=($!) # ended with the X session
wait_for 20 grep -q "listening on" "$WORK/server.log" || fail "the demo server did not start"

start_x
wait_for 60 grep -q "serving 2 of 2" "$WORK/server.log" || fail "the demo media were not made: $(cat "$WORK/server.log")"
# A saved pair to start from: setting one side keeps the other.
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"
convert -size 1600x900 xc:'#3060c0' "$WORK/lock.png"
host defaults write PlindoDesktopImagePath -string "$WORK/desk.png"
host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
start_app
win=$(visible_window_named '^Plindo$') || fail "the main window never showed"

crop() { convert "$WORK/win.png" -crop "$3x$4+$1+$2" +repage "$5"; } # x y w h file
differing() { compare -metric AE -fuzz "$1" "$2" "$3" null: 2>&1 || true; } # fuzz, two images
# Whether the region x y w h differs in many pixels from image $5, in a fresh capture.
region_changed() {
    capture region && crop "$1" "$2" "$3" "$4" "$WORK/region-now.png" || return 1
    local n
    n=$(differing 6% "$5" "$WORK/region-now.png")
    [ "${n%%.*}" -gt 40 ]
}
# Whether the region x y w h of a fresh capture holds a picture rather than a plain fill.
region_drawn() {
    capture && crop "$@" "$WORK/drawn.png" &&
        [ "$(convert "$WORK/drawn.png" -colorspace Gray -format '%[fx:standard_deviation > 0.04]' info:)" = 1 ]
}
# Whether the region x y w h is the same in two captures a moment apart (nothing moves there).
region_still() {
    capture && crop "$@" "$WORK/still-a.png" && sleep 0.15 && capture && crop "$@" "$WORK/still-b.png" &&
        [ "$(differing 2% "$WORK/still-a.png" "$WORK/still-b.png")" = 0 ]
}
search() {
    click 107 37
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 10 "$1"
}
desktop_path() { host defaults read PlindoDesktopImagePath 2>/dev/null; }
login_path() { host defaults read PlindoLoginImagePath 2>/dev/null; }

# Places in the 760 × 500 window: the first two tiles of the sheet's grid (238 × 149) and their
# hover buttons along the bottom edge.
TILE_X=(0 233 489) TILE_Y=80 TILE_W=238 TILE_H=149

# Hovers tile $1 (1 or 2) until its buttons show and clicks button $2 (desktop or lock).
use_tile() {
    local left=${TILE_X[$1]} bx by=$((TILE_Y + TILE_H - 22))
    bx=$((left + 49))
    [ "$2" = lock ] && bx=$((left + 151))
    wait_for 10 region_drawn "$left" "$TILE_Y" "$TILE_W" "$TILE_H" || fail "tile $1 has no thumbnail"
    wait_for 5 region_still "$left" "$TILE_Y" "$TILE_W" "$TILE_H" || fail "tile $1 keeps changing"
    crop $((bx - 30)) $((by - 10)) 60 20 "$WORK/button-before.png"
    point_at "$bx" "$by"
    wait_for 5 region_changed $((bx - 30)) $((by - 10)) 60 20 "$WORK/button-before.png" ||
        fail "tile $1 did not show its buttons"
    capture "hover-$1-$2"
    xdotool click 1
}

# 1. The browser opens over the window and a search narrows the grid to the matching stills, in
#    catalog order: "lake 1" finds "Lake 1" and then "Lake 10", which step 2 applies from the
#    second tile.
capture main
crop 20 20 180 40 "$WORK/main-corner.png"
click 661 25
wait_for 10 region_changed 20 20 180 40 "$WORK/main-corner.png" || fail "the browser did not open"
search "lake 1"

# 2. A still on disk, applied to the desktop from its tile: the saved desktop is that file and the
#    canvas draws it.
use_tile 2 desktop
wait_for 10 eval '[[ "$(desktop_path)" == */"Lake 10.jpg" ]]' || fail "the desktop is not Lake 10: $(desktop_path)"
lake=$(desktop_path)
# The canvas covers screen 0 (1920 × 1080) with the picture, centred; a point beside the window.
convert "$lake" -resize '1920x1080^' -gravity center -extent 1920x1080 "$WORK/lake-covered.png"
expected=$(pixel_at "$WORK/lake-covered.png" 100 700)
canvas_shows_lake() {
    screenshot 0 "$WORK/screen.png"
    local got
    got=$(pixel_at "$WORK/screen.png" 100 700)
    paste -d' ' <(tr ',' '\n' <<<"$got") <(tr ',' '\n' <<<"$expected") |
        awk '{ d = $1 - $2; if (d < -12 || d > 12) bad = 1 } END { exit bad }'
}
wait_for 10 canvas_shows_lake || fail "the canvas does not show Lake 10 (expected $expected)"

# 3. An aerial that is not on disk, applied live to the lock screen: its tile shows the download's
#    progress, then the agent plays the registered copy.
search "kelp"
use_tile 1 lock
# While it downloads, the tile's progress bar (110 points wide, across its middle) fills with
# white from the left; seen part-filled twice, growing.
bar_fill() { # of the last capture
    convert "$WORK/win.png" -crop 110x1+297+143 +repage -depth 8 txt:- |
        grep -c -E '\((2(3[5-9]|[4-5][0-9])),(2(3[5-9]|[4-5][0-9])),(2(3[5-9]|[4-5][0-9]))\)'
}
fills=()
grew() {
    local f
    capture progress && f=$(bar_fill) || return 1
    if [ "${f:-0}" -gt 0 ] && [ "$f" -lt 110 ] && { [ ${#fills[@]} = 0 ] || [ "$f" -gt "${fills[-1]}" ]; }; then
        fills+=("$f")
    fi
    [ ${#fills[@]} -ge 2 ]
}
wait_for 15 grew || fail "the tile showed no growing download progress (seen: ${fills[*]:-none})"
registered() { [[ "$(login_path)" == */com.apple.wallpaper/aerials/videos/*.mov ]]; }
wait_for 30 registered || fail "the aerial was not registered as the lock screen: $(login_path)"
copy=$(login_path)
playing() { [ "$(host status | jq -r .agent.video)" = "$copy" ]; }
wait_for 10 playing || fail "the agent does not play the aerial: $(host status | jq -c .agent)"
capture after-lock
[ "$(desktop_path)" = "$lake" ] || fail "setting the lock screen changed the desktop"

# 4. In Still mode an aerial becomes the desktop as its poster frame, a picture.
click 618 43
search "golden gate"
use_tile 1 desktop
poster_set() { [[ "$(desktop_path)" == */Posters/*-poster.png ]]; }
wait_for 30 poster_set || fail "the desktop is not a poster frame: $(desktop_path)"
poster=$(desktop_path)
[ "$(host defaults read PlindoDesktopSourceKind)" = image ] || fail "the poster is not saved as a picture"
[ "$(identify -format %m "$poster")" = PNG ] || fail "the poster frame is not a picture: $poster"
[ "$(login_path)" = "$copy" ] || fail "setting the desktop changed the lock screen"

# 5. An aerial the server does not have (404): the alert, and nothing changes.
search "new york"
use_tile 1 desktop
# The alert is centred on the window and as tall as its message; its one button, "OK", is filled
# with the accent colour across the alert's width.
accent_rows() { # the rows between 150 and 450 where column $1 of the last capture is accent blue
    convert "$WORK/win.png" -crop "1x300+$1+150" +repage -depth 8 txt:- |
        sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' |
        awk '$2 < 80 && $3 > 100 && $3 < 160 && $4 > 230 { print $1 + 150 }'
}
ok_button_y() { comm -12 <(accent_rows 262 | sort) <(accent_rows 500 | sort) | sort -n | sed -n 5p | grep .; }
alert_shown() { capture alert && ok_button_y; }
wait_for 15 alert_shown || fail "no alert for a download that failed"
[ "$(desktop_path)" = "$poster" ] || fail "a failed download changed the desktop: $(desktop_path)"
[ "$(login_path)" = "$copy" ] || fail "a failed download changed the lock screen: $(login_path)"
playing || fail "a failed download changed what the agent plays"
click 380 "$(ok_button_y)"
alert_gone() { capture && ! ok_button_y; }
wait_for 5 alert_gone || fail "OK did not close the alert"
echo "browser: ok"
