#!/usr/bin/env bash
# A panorama larger than a whole decode may hold (16000 x 8000: 488 MiB of RGBA) becomes the
# desktop, as a JPEG and as a PNG: the canvas shows it on every screen, decoded line by line at the
# screen's size. Each run prints the app's peak memory beside what a whole decode would take.
source "$(dirname "$0")/lib.sh"

command -v vips >/dev/null || { echo "large picture: skipped, the vips tool is not installed"; exit 0; }

# Left half red, right half blue: two pixels zoomed up, streamed to the file by libvips.
vips black "$WORK/black.v" 1 1 --bands 3
vips linear "$WORK/black.v" "$WORK/red.v" "1 1 1" "200 30 30" --uchar
vips linear "$WORK/black.v" "$WORK/blue.v" "1 1 1" "30 30 200" --uchar
vips join "$WORK/red.v" "$WORK/blue.v" "$WORK/pair.v" horizontal
vips zoom "$WORK/pair.v" "$WORK/panorama.jpg" 8000 8000
vips zoom "$WORK/pair.v" "$WORK/panorama.png" 8000 8000
convert -size 1600x900 xc:'#30a040' "$WORK/lock.png"

host init
start_x

near() { # "r,g,b" within 40 of each of $2 $3 $4
    local r g b
    IFS=, read -r r g b <<<"$1"
    [ $((r - $2)) -lt 40 ] && [ $(($2 - r)) -lt 40 ] && [ $((g - $3)) -lt 40 ] &&
        [ $(($3 - g)) -lt 40 ] && [ $((b - $4)) -lt 40 ] && [ $(($4 - b)) -lt 40 ]
}
# The canvas fills each screen (wider than 16:9 is cropped at the sides), so the left edge of
# each screen is red and the right edge blue.
shown() {
    screenshot 0 "$WORK/s0.png" && screenshot 1 "$WORK/s1.png" &&
        near "$(pixel_at "$WORK/s0.png" 40 540)" 200 30 30 &&
        near "$(pixel_at "$WORK/s0.png" 1880 540)" 30 30 200 &&
        near "$(pixel_at "$WORK/s1.png" 40 360)" 200 30 30 &&
        near "$(pixel_at "$WORK/s1.png" 1240 360)" 30 30 200
}

host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
host defaults write PlindoLoginSourceKind -string image
host defaults write PlindoDesktopSourceKind -string image
for picture in panorama.jpg panorama.png; do
    host defaults write PlindoDesktopImagePath -string "$WORK/$picture"
    start_app --launched-at-login
    wait_for 60 shown ||
        fail "$picture is not shown on the canvas ($(pixel_at "$WORK/s0.png" 40 540) / $(pixel_at "$WORK/s0.png" 1880 540))"
    peak=$(awk '/^VmHWM/ { print int($2 / 1024) }' "/proc/$APP_PID/status")
    echo "large picture: $picture (16000x8000) shown; app peak memory $peak MiB, the picture decoded whole 488 MiB"
    quit_app 5
done
echo "large picture: ok"
