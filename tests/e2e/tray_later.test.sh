#!/usr/bin/env bash
# A panel that comes up after Plindo (a login where the autostart applications start first, or a
# panel restarted): Plindo starts with no tray and keeps its window in the taskbar (closing
# minimises it); once the panel's tray is up the status item appears in it, its menu opens, and
# closing the window now hides it to the status item, whose "Open Plindo" brings it back.
source "$(dirname "$0")/lib.sh"

host init
start_xvfb -screen 0 1920x1080x24
openbox >"$WORK/openbox.log" 2>&1 &
X_PIDS+=($!)

start_app
win=$(wait_for_output 20 main_window) || fail "a launch by the user did not show the main window"
wait_for 5 grep -q 'Plindo: no system tray on this desktop' "$WORK/app.log" ||
    fail "the app did not start without a tray: $(cat "$WORK/app.log")"
! tray_icon >/dev/null || fail "a status item was shown with no tray on the desktop"

# Without a status item, closing keeps the window in the taskbar.
iconic() { xprop -id "$win" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_for 5 iconic || fail "closing the window with no tray did not minimise it"
xdotool windowactivate --sync "$win"
wait_for 5 window_mapped "$win" || fail "the minimised window did not come back from the taskbar"

# The panel comes up now.
tint2 >"$WORK/tint2.log" 2>&1 &
X_PIDS+=($!)
wait_for 10 grep -q 'systray started' "$WORK/tint2.log" || fail "the panel's tray did not start"
icon=$(wait_for_output 10 tray_icon) || fail "no status item appeared when the tray came up"
icon_drawn() {
    import -window "$icon" "$WORK/icon.png" 2>/dev/null &&
        [ "$(identify -format %k "$WORK/icon.png")" -gt 1 ]
}
wait_for 5 icon_drawn || fail "the status item shows no icon"

# Closing now hides the window to the status item, which brings it back.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_for 5 window_unmapped "$win" || fail "closing the window with a status item did not hide it"
! iconic || fail "closing the window with a status item minimised it instead of hiding it"
app_running || fail "closing the main window ended the app"
pick_tray_item 2 # "Open Plindo", above "Quit Plindo"
wait_for 5 window_mapped "$win" || fail "\"Open Plindo\" did not bring back the main window: $(xprop -id "$win" WM_STATE _NET_WM_STATE)"
quit_app
echo "tray later: ok"
