#!/usr/bin/env bash
# The main window's own ways in and out, with nothing saved beforehand: each side's file is chosen
# in the open panel (a click on the empty preview, the path typed into the panel's location field),
# Ctrl+Return applies the pair; the close button hides the window to the status item, whose "Open
# Plindo" brings back the same window with its state; a file dragged from another application onto
# a preview replaces that side until Apply saves it; "Quit Plindo" ends the app cleanly and gives
# the desktop image back to every display.
source "$(dirname "$0")/lib.sh"

host init
start_x
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"
convert -size 1600x900 xc:'#3060c0' "$WORK/lock.png"
red="192,48,48"
blue="48,96,192"
! host defaults read PlindoDesktopImagePath >/dev/null 2>&1 || fail "the host root starts with a saved pair"

start_app
win=$(wait_for_output 20 main_window) || fail "a launch by the user did not show the main window"
window_geometry "$win" || fail "the main window went away"
# The points below are laid out for the window's initial size.
[ "$WIDTH" = 760 ] && [ "$HEIGHT" = 500 ] || fail "the main window is ${WIDTH}x$HEIGHT, not 760x500"
desktop_preview=(190 220)
login_preview=(570 250)
panel_frame=(100 60)       # white only while the open panel covers the window
location_field=(400 72)    # the accent focus frame of the panel's location field

panel_open() { window_pixel_is "$win" "${panel_frame[@]}" "255,255,255"; }
panel_closed() { ! panel_open; }

# Clicks the empty preview at window point ($1, $2) and chooses file $3 in the open panel.
choose_in_open_panel() {
    xdotool windowactivate --sync "$win" mousemove --window "$win" "$1" "$2" click 1
    wait_for 5 panel_open || fail "a click on the empty preview did not open the open panel"
    xdotool key --clearmodifiers ctrl+l
    wait_for 5 window_pixel_is "$win" "${location_field[@]}" "38,112,158" ||
        fail "Ctrl+L did not open the panel's location field"
    xdotool type --delay 2 "$3"
    xdotool key Return
    wait_for 5 panel_closed || fail "the open panel stayed open after choosing $3"
}

choose_in_open_panel "${desktop_preview[@]}" "$WORK/desk.png"
wait_for 5 window_pixel_is "$win" "${desktop_preview[@]}" "$red" ||
    fail "the desktop preview does not show the chosen file"
choose_in_open_panel "${login_preview[@]}" "$WORK/lock.png"
wait_for 5 window_pixel_is "$win" "${login_preview[@]}" "$blue" ||
    fail "the lock-screen preview does not show the chosen file"
window_pixel_is "$win" "${desktop_preview[@]}" "$red" || fail "choosing the lock screen changed the desktop side"

# Nothing reaches the system before Apply.
! host defaults read PlindoDesktopImagePath >/dev/null 2>&1 || fail "choosing a file saved the pair"
xdotool windowactivate --sync "$win" key --clearmodifiers ctrl+Return
all_show() { [ "$(host status | jq -r --arg u "$1" '[.displays[] | .systemWallpaper == $u] | all')" = "true" ]; }
wait_for 10 all_show "file://$WORK/lock.png" ||
    fail "Apply did not make the lock image every display's wallpaper: $(host status | jq -c .displays)"
# The app saves the pair's paths once the system has taken the lock image, a moment later.
saved_as() { [ "$(host defaults read "$1")" = "$2" ]; }
wait_for 10 saved_as PlindoDesktopImagePath "$WORK/desk.png" || fail "the desktop path was not saved"
wait_for 10 saved_as PlindoLoginImagePath "$WORK/lock.png" || fail "the lock-screen path was not saved"

# Closing hides the window; the status item brings the same one back, state and all, in front.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_for 5 window_unmapped "$win" || fail "closing the main window did not hide it"
app_running || fail "closing the main window ended the app"
pick_tray_item 2 # "Open Plindo", above "Quit Plindo"
wait_for 5 window_mapped "$win" || fail "\"Open Plindo\" did not bring back the main window"
window_geometry "$win" || fail "the main window went away"
on_top() {
    screenshot 0 "$WORK/screen.png" &&
        [ "$(pixel_at "$WORK/screen.png" $((X + login_preview[0])) $((Y + login_preview[1])))" = "$blue" ] &&
        [ "$(pixel_at "$WORK/screen.png" $((X + desktop_preview[0])) $((Y + desktop_preview[1])))" = "$red" ]
}
wait_for 5 on_top || fail "the main window came back without its previews or behind another window"
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_for 5 is_active "$win" || fail "the main window came back without the keyboard focus ($(xdotool getactivewindow))"

# A file dragged from another application onto the desktop preview replaces that side; Apply
# saves it and the canvas shows it.
convert -size 1600x900 xc:'#30a040' "$WORK/drop.png"
green="48,160,64"
drop_border=(29 220) # the preview's border turns to the accent colour while it would take a drop
drag_file_onto "$WORK/drop.png" "$win" "${desktop_preview[@]}" \
    window_pixel_is "$win" "${drop_border[@]}" "0,122,255"
wait_for 5 window_pixel_is "$win" "${desktop_preview[@]}" "$green" ||
    fail "the dropped file is not shown in the desktop preview"
[ "$(host defaults read PlindoDesktopImagePath)" = "$WORK/desk.png" ] || fail "a drop saved the pair before Apply"
xdotool windowactivate --sync "$win" key --clearmodifiers ctrl+Return
wait_for 10 saved_as PlindoDesktopImagePath "$WORK/drop.png" || fail "Apply did not save the dropped desktop file"
canvas_shows_drop() { screenshot 1 "$WORK/screen1.png" && [ "$(pixel_at "$WORK/screen1.png" 640 360)" = "$green" ]; }
wait_for 10 canvas_shows_drop || fail "the desktop canvas does not show the dropped file"
all_show "file://$WORK/lock.png" || fail "applying the dropped desktop changed the lock screen"

# Quitting from the menu with the window open.
pick_tray_item 1 # "Quit Plindo"
end=$((SECONDS + 5 * SLACK))
while kill -0 "$APP_PID" 2>/dev/null; do
    [ $SECONDS -ge $end ] && fail "\"Quit Plindo\" did not end the app within $((5 * SLACK)) s"
    sleep 0.05
done
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "the app exited with status $status"
all_show "file://$WORK/drop.png" ||
    fail "quitting did not give the desktop image back: $(host status | jq -c .displays)"
echo "window paths: ok"
