#!/usr/bin/env bash
# The browser on the desktop host under openbox lists the wallpapers installed on the system (here
# a fixture share folder given as XDG_DATA_DIRS): a GNOME background list's light/dark pair as one
# entry, a KDE-style package at its best size, and a backgrounds folder, each its own collection
# with a readable name; no remote catalog is configured, so there is no aerial and no error.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

share="$WORK/share"
mkdir -p "$share/backgrounds/fixture-pair" "$share/backgrounds/plains" \
    "$share/gnome-background-properties" "$share/wallpapers/Meadow/contents/images" \
    "$share/wallpapers/Meadow/contents/images_dark"
# Each picture one plain colour, so the grid tells them apart.
convert -size 320x200 xc:'rgb(220,40,40)' "$share/backgrounds/fixture-pair/dawn-l.png"
convert -size 320x200 xc:'rgb(20,20,90)' "$share/backgrounds/fixture-pair/dawn-d.png"
cat >"$share/gnome-background-properties/fixture-pair.xml" <<XML
<?xml version="1.0"?>
<!DOCTYPE wallpapers SYSTEM "gnome-wp-list.dtd">
<wallpapers>
  <wallpaper deleted="false">
    <name>Dawn Pair</name>
    <filename>/usr/share/backgrounds/fixture-pair/dawn-l.png</filename>
    <filename-dark>/usr/share/backgrounds/fixture-pair/dawn-d.png</filename-dark>
  </wallpaper>
</wallpapers>
XML
echo '<wallpapers><wallpaper>' >"$share/gnome-background-properties/broken.xml"
echo '{"KPlugin": {"Id": "Meadow", "Name": "Green Meadow"}}' >"$share/wallpapers/Meadow/metadata.json"
convert -size 480x270 xc:'rgb(40,170,60)' "$share/wallpapers/Meadow/contents/images/1920x1080.png"
convert -size 270x480 xc:'rgb(250,130,0)' "$share/wallpapers/Meadow/contents/images/1080x1920.png"
convert -size 480x270 xc:'rgb(10,60,20)' "$share/wallpapers/Meadow/contents/images_dark/1920x1080.png"
convert -size 320x200 xc:'rgb(230,200,30)' "$share/backgrounds/plains/wheat-field.jpg"
convert -size 320x200 xc:'rgb(200,60,200)' "$share/backgrounds/plains/heather_hill.png"

start_bare_x 1280x800
start_session_bus
run_bg openbox openbox
openbox_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 20 openbox_up || fail "openbox did not start"

# Only the app reads the fixture: openbox needs the system's folders for its theme.
XDG_DATA_DIRS="$share" start_desktop_app
plindo >/dev/null 2>&1 || fail "a second plindo did not show the window"
win=$(visible_window_named '^Plindo$') || fail "the main window never showed"

# How many pixels of the last capture's region x y w h are within 8 of the colour "r,g,b".
count_colour() {
    convert "$WORK/win.png" -crop "$3x$4+$1+$2" +repage -fill white -fuzz 3% +opaque "rgb($5)" \
        -fill black -opaque "rgb($5)" -format '%[fx:int(w*h*(1-mean))]' info:
}
# Whether the grid (below the header, right of the sidebar) shows a tile of colour $1.
grid_shows() { capture "${2:-grid}" && [ "$(count_colour 215 80 540 400 "$1")" -gt 2000 ]; }

capture main
click 661 25
wait_for 10 grid_shows "220,40,40" opened || fail "the browser did not open on the pair's collection"
wait_for 10 window_at_rest "$win" || fail "the browser does not come to rest"
capture browser
cp "$WORK/win.png" "$WORK/browser.png"
# The pair is one tile showing the light picture; the dark one is no tile of its own.
[ "$(count_colour 215 80 540 400 "20,20,90")" -lt 50 ] || fail "the dark picture has a tile of its own"
# Each collection shows its own pictures: the rows in order are Dawn Pair's list ("Fixture Pair"),
# "Green Meadow" and "Plains".
pick_row() { click 100 $((107 + ($1 - 1) * 27)); } # $1: row number from 1
pick_row 2
wait_for 10 grid_shows "40,170,60" meadow || fail "the package's collection does not show its landscape size"
[ "$(count_colour 215 80 540 400 "250,130,0")" -lt 50 ] || fail "the package shows its portrait size"
pick_row 3
wait_for 10 grid_shows "230,200,30" plains || fail "the folder's collection does not show Wheat Field"
grid_shows "200,60,200" plains || fail "the folder's collection does not show Heather Hill"
# Names are readable and searchable: "heather hill" (the file is heather_hill.png) finds that
# picture only, from any collection.
click 107 37
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 10 "heather hill"
wait_for 10 eval '! grid_shows "230,200,30" search' || fail "the search still shows Wheat Field"
grid_shows "200,60,200" search || fail "the search does not find Heather Hill"
grep -i "error\|could not" "$WORK/app.log" && fail "the app reported an error: $(cat "$WORK/app.log")"
quit_desktop_app
echo "PASS"
