#!/usr/bin/env bash
# The main window as a person meets it: shown at a launch by the user, hidden 0.4 s into a launch
# at login, hidden (not closed) by its close button while the app keeps running, and its "Apply
# Wallpapers" command arms the pair it shows.
source "$(dirname "$0")/lib.sh"

visible_window() { xdotool search --onlyvisible --name '^Plindo$' 2>/dev/null | head -1; }
window_shown() { [ -n "$(visible_window)" ]; }
window_hidden() { [ -z "$(visible_window)" ]; }

host init
start_x
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"
convert -size 1600x900 xc:'#3060c0' "$WORK/lock.png"

# A launch at login hides the window.
start_app --launched-at-login
window_exists() { [ -n "$(xdotool search --name '^Plindo$' 2>/dev/null | head -1)" ]; }
wait_for 20 window_exists || fail "the main window was never created"
wait_for 10 window_hidden || fail "a launch at login left the main window on screen"
quit_app 3

# A launch by the user keeps it, and its close button only hides it.
host defaults write PlindoDesktopImagePath -string "$WORK/desk.png"
host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
start_app
wait_for 10 window_shown || fail "a launch by the user did not show the main window"
# A launch at login hides the window 0.4 s in; a launch by the user schedules nothing, so nothing
# marks the moment that hide would have come. A short wait past it, with room for a busy machine.
sleep 1.5
window_shown || fail "the main window was hidden after a launch by the user"
win=$(visible_window_named '^Plindo$') || fail "the main window is gone"
# The saved pair is applied at launch, so the command is tried on a pair only it can arm: the
# window's swap button exchanges the two cards without applying them.
lock_url="file://$WORK/lock.png"
desk_url="file://$WORK/desk.png"
all_show() { [ "$(host status | jq -r --arg u "$1" '[.displays[] | .systemWallpaper == $u] | all')" = "true" ]; }
wait_for 10 all_show "$lock_url" || fail "the saved pair was not applied at launch"
saved_pair_is() {
    [ "$(host defaults read PlindoDesktopImagePath)" = "$1" ] &&
        [ "$(host defaults read PlindoLoginImagePath)" = "$2" ]
}
swap_button=(379 217)
desktop_preview=(190 220)
red="192,48,48"
blue="48,96,192"
# The app has taken the click once the window shows the swap, and the window at rest has no Apply
# running (its spinner would move) nor one just ended (its toast would come in).
swapped() { # the desktop card's colour
    wait_for 5 window_pixel_is "$win" "${desktop_preview[@]}" "$1" || fail "the swap button did not swap the cards"
    wait_for 5 window_at_rest "$win" || fail "the window does not come to rest after the swap"
}
xdotool windowactivate --sync "$win" mousemove --window "$win" "${swap_button[@]}" click 1
swapped "$blue"
saved_pair_is "$WORK/desk.png" "$WORK/lock.png" || fail "the swap button saved the pair before Apply"
all_show "$lock_url" || fail "the swap button changed the system wallpaper before Apply"
xdotool windowactivate --sync "$win" key --clearmodifiers ctrl+shift+s
wait_for 10 saved_pair_is "$WORK/lock.png" "$WORK/desk.png" ||
    fail "Ctrl+Shift+S (Apply Wallpapers) did not save the swapped pair"
wait_for 10 all_show "$desk_url" ||
    fail "Ctrl+Shift+S (Apply Wallpapers) did not arm the swapped pair: $(host status | jq -c .displays)"
# The same command from the window's context menu, which shows it with its key.
xdotool mousemove --window "$win" "${swap_button[@]}" click 1
swapped "$red"
saved_pair_is "$WORK/lock.png" "$WORK/desk.png" || fail "the swap button saved the pair before Apply"
menu_at=(400 420)
# The click on the item waits for the menu to be drawn (the pointer is there first, so a hover
# effect is not taken for it).
xdotool mousemove --window "$win" "${menu_at[@]}"
wait_for 5 window_at_rest "$win" || fail "the window does not come to rest under the pointer"
import -window "$win" "$WORK/before-menu.png"
xdotool click 3
wait_for 5 window_changed "$win" "$WORK/before-menu.png" || fail "a right click did not open the window's menu"
xdotool mousemove --window "$win" $((menu_at[0] + 60)) $((menu_at[1] + 17)) click 1
wait_for 10 saved_pair_is "$WORK/desk.png" "$WORK/lock.png" ||
    fail "\"Apply Wallpapers\" in the window's menu did not save the swapped pair"
wait_for 10 all_show "$lock_url" ||
    fail "\"Apply Wallpapers\" in the window's menu did not arm the pair: $(host status | jq -c .displays)"
# "Reapply Wallpapers", an item of its own in the status item's menu, brings the window's cards
# back to the saved pair: swapped in the window only, they return without an Apply.
xdotool mousemove --window "$win" "${swap_button[@]}" click 1
wait_for 5 window_pixel_is "$win" "${desktop_preview[@]}" "$blue" || fail "the swap button did not swap the cards"
pick_tray_item 6 # "Reapply Wallpapers", above "Browse Wallpapers…", the two toggles and the window items
wait_for 5 window_pixel_is "$win" "${desktop_preview[@]}" "$red" ||
    fail "\"Reapply Wallpapers\" did not bring back the saved pair"
saved_pair_is "$WORK/desk.png" "$WORK/lock.png" || fail "\"Reapply Wallpapers\" changed the saved pair"
wait_for 5 all_show "$lock_url" || fail "after \"Reapply Wallpapers\" the lock image is not shown"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 # the window manager asks it to close
wait_for 5 window_hidden || fail "closing the main window did not hide it"
app_running || fail "closing the main window ended the app"
quit_app 3
all_show "file://$WORK/desk.png" || fail "quit did not hand the desktop image back"
echo "main window: ok"
