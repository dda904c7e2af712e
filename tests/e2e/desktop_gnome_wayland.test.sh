#!/usr/bin/env bash
# GNOME Shell 43 on Wayland, headless with two monitors, with Plindo's Shell extension: an apply
# shows the desktop picture on both monitors through the renderer the extension starts, and names
# the lock picture in picture-uri and picture-uri-dark; an ordinary window opened afterwards is
# drawn above it; the overview's workspace previews show it and list no renderer window, nor does
# the Alt-Tab list; locking shows the lock picture; the top-bar menu opens at a click and its
# "Reapply Wallpapers" reapplies; with the extension off the status line and `plindo status` say
# what to do and an apply still sets the lock side; `plindo quit` removes the renderer and every
# clone and leaves the desktop picture as the background.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
UUID=plindo@plindo.com
WL=plindo-wl-$$
SHOTS=${PLINDO_E2E_SHOTS:-}
keep() { [ -z "$SHOTS" ] || { mkdir -p "$SHOTS" && cp "$1" "$SHOTS/$2.png"; }; }

# The extension in the user's folder, turned on before the Shell starts (GNOME on Wayland loads
# extensions only at its start).
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
cp -r "$PLINDO_BINARY_DIR/dist/gnome-shell-extension/43/$UUID" "$XDG_DATA_HOME/gnome-shell/extensions/"
start_session_bus
start_system_bus
start_double display_manager DM_PID
start_double logind LOGIND_PID
export XDG_SESSION_ID=_31
gsettings set org.gnome.shell enabled-extensions "['$UUID']"
gsettings set org.gnome.shell disable-user-extensions false
# No welcome tour, no animations to wait for.
gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
gsettings set org.gnome.desktop.interface enable-animations false

FRAMES="$WORK/frames.log"
: >"$FRAMES"
# The renderer the extension starts inherits the Shell's environment: it logs its frames there.
PLINDO_FRAME_LOG="$FRAMES" PLINDO_RENDERER="$APP" run_bg gnome-shell gnome-shell --headless --wayland --no-x11 --unsafe-mode \
    --virtual-monitor 1280x720 --virtual-monitor 1024x768 --wayland-display="$WL"
SHELL_PID=${X_PIDS[-1]}
export WAYLAND_DISPLAY=$WL QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland
unset DISPLAY

shell_eval() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1"
}
# The value of a JavaScript expression in the Shell, as JSON.
shell_value() {
    local out
    out=$(shell_eval "$1") || return 1
    [[ $out == "(true, "* ]] || { echo "$out" >&2; return 1; }
    out=${out#(true, \'}
    printf '%s\n' "${out%\')}"
}
shot() {
    rm -f "$WORK/$1.png"
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.Screenshot false false "$WORK/$1.png" >/dev/null &&
        [ -s "$WORK/$1.png" ]
}
# Whether a fresh screenshot $1 has colour $4 at ($2, $3).
shot_pixel_is() { shot "$1" && [ "$(pixel_at "$WORK/$1.png" "$2" "$3")" = "$4" ]; }
# Whether the mean colour of the region $2 (WxH+X+Y) of image $1, scaled to the brightness of
# "r,g,b" $3 (the lock screen dims its picture), is within $4 of it.
mean_near() {
    local mean
    mean=$(convert "$1" -crop "$2" +repage -resize '1x1!' -format '%[fx:255*r] %[fx:255*g] %[fx:255*b]' info:)
    awk -v m="$mean" -v c="$3" -v d="$4" 'BEGIN { split(m, a, " "); split(c, b, ",");
        sa = a[1] + a[2] + a[3]; sb = b[1] + b[2] + b[3]; if (sa < 1) exit 1;
        for (i = 1; i <= 3; i++) { x = a[i] * sb / sa - b[i]; if (x < -d || x > d) exit 1 } }'
}
extension_state() { shell_value "imports.ui.main.extensionManager.lookup('$UUID')?.state ?? -1"; }
extension_on() { [ "$(extension_state)" = "1" ]; }
wait_for 60 extension_on || fail "the extension is not on: $(extension_state) $(grep -i plindo "$WORK/gnome-shell.log" | tail -5)"
# The Shell starts in the overview, once its start-up is over.
started() { [ "$(shell_value "imports.ui.main.layoutManager._startingUp")" = "false" ]; }
wait_for 60 started || fail "the Shell did not finish starting"
overview_gone() { [ "$(shell_value "imports.ui.main.overview.visible")" = "false" ]; }
shell_eval "imports.ui.main.overview.hide()" >/dev/null
wait_for 20 overview_gone || fail "the overview did not close"

make_pair_pictures
lock_uri="'file://$WORK/lock.png'"
setting() { gsettings get org.gnome.desktop.background "$1"; }
renderer_titles="global.get_window_actors().map(a => a.meta_window.get_title()).filter(t => t?.startsWith('PlindoCanvas')).sort().join('|')"

start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(setting picture-uri)" = "$lock_uri" ] || fail "picture-uri is $(setting picture-uri)"
[ "$(setting picture-uri-dark)" = "$lock_uri" ] || fail "picture-uri-dark is $(setting picture-uri-dark)"

# The desktop picture on both monitors (the second one right of the first).
two_windows() { [ "$(shell_value "$renderer_titles")" = '"PlindoCanvas 0,0 1280x720|PlindoCanvas 1280,0 1024x768"' ]; }
wait_for 30 two_windows || fail "the renderer has no window per monitor: $(shell_value "$renderer_titles")"
desk_on_both() { shot_pixel_is both 1100 650 "200,40,40" && [ "$(pixel_at "$WORK/both.png" 2200 700)" = "200,40,40" ]; }
wait_for 30 desk_on_both || fail "the desktop picture is not on both monitors"
keep "$WORK/both.png" gnome-wayland-desktop

# Out of every window list, never focused.
tab=$(shell_value "global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL, null).map(w => w.get_title()).join('|')")
[[ $tab != *PlindoCanvas* ]] || fail "the Alt-Tab list holds a renderer window: $tab"
focus=$(shell_value "global.display.focus_window?.get_title() ?? ''")
[[ $focus != *PlindoCanvas* ]] || fail "a renderer window has the focus"
skip=$(shell_value "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title()?.startsWith('PlindoCanvas')).every(w => w.skip_taskbar)")
[ "$skip" = "true" ] || fail "a renderer window is in the task list"

# An ordinary window opened afterwards is drawn above the desktop.
run_bg ordinary /usr/bin/python3 "$PLINDO_SOURCE_DIR/tests/support/ordinary_window.py" Ordinary 250,220,0 500 400
ordinary_up() { shell_value "global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL, null).some(w => w.get_title() === 'Ordinary')" | grep -q true; }
wait_for 20 ordinary_up || fail "the ordinary window did not open"
centre=$(shell_value "(() => { const r = global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL, null).find(w => w.get_title() === 'Ordinary').get_frame_rect(); return (r.x + r.width / 2 | 0) + ' ' + (r.y + r.height / 2 | 0); })()")
read -r cx cy <<<"${centre//\"/}"
above() { shot_pixel_is ordinary "$cx" "$cy" "250,220,0" && [ "$(pixel_at "$WORK/ordinary.png" 1100 650)" = "200,40,40" ]; }
wait_for 20 above || fail "the ordinary window is not above the desktop at $cx,$cy"
keep "$WORK/ordinary.png" gnome-wayland-ordinary

# The overview: its workspace previews show the desktop picture, and list no renderer window.
shell_eval "imports.ui.main.overview.show()" >/dev/null
overview_shown() { [ "$(shell_value "imports.ui.main.overview.visible && !imports.ui.main.overview.animationInProgress")" = "true" ]; }
wait_for 20 overview_shown || fail "the overview did not open"
previews="(() => { const found = []; const walk = a => { if (a.metaWindow && a.constructor.name.includes('WindowPreview')) found.push(a.metaWindow.get_title()); a.get_children().forEach(walk); }; walk(imports.ui.main.layoutManager.overviewGroup); return found.join('|'); })()"
listed=$(shell_value "$previews")
[[ $listed == *Ordinary* ]] || fail "the overview does not list the ordinary window: $listed"
[[ $listed != *PlindoCanvas* ]] || fail "the overview lists a renderer window: $listed"
clones=$(shell_value "(() => { let n = 0; const walk = a => { if (a.name === 'PlindoDesktop') n++; a.get_children().forEach(walk); }; walk(imports.ui.main.layoutManager.overviewGroup); return n; })()")
[ "$clones" -ge 2 ] || fail "the overview's previews hold $clones desktop clones"
shot overview
keep "$WORK/overview.png" gnome-wayland-overview
# The second monitor's preview holds no window: the desktop picture fills most of it.
red_in_preview() { convert "$WORK/overview.png" -crop 1024x500+1280+150 +repage -fuzz 4% -fill black +opaque 'rgb(200,40,40)' -format '%[fx:mean>0.3]' info: | grep -q 1; }
red_in_preview || fail "the overview's workspace preview does not show the desktop picture"
shell_eval "imports.ui.main.overview.hide()" >/dev/null
wait_for 20 overview_gone || fail "the overview did not close"

# The top-bar menu opens at a click on its button; "Reapply Wallpapers" in it reapplies.
click_at() {
    shell_eval "(() => { const C = imports.gi.Clutter; const seat = C.get_default_backend().get_default_seat();
        const d = seat.create_virtual_device(C.InputDeviceType.POINTER_DEVICE); const t = global.get_current_time() * 1000;
        d.notify_absolute_motion(t, $1, $2); d.notify_button(t + 1000, C.BUTTON_PRIMARY, C.ButtonState.PRESSED);
        d.notify_button(t + 2000, C.BUTTON_PRIMARY, C.ButtonState.RELEASED); return true; })()" >/dev/null
}
button=$(shell_value "(() => { const b = imports.ui.main.panel.statusArea['plindo']; const [x, y] = b.get_transformed_position(); return (x + b.width / 2 | 0) + ' ' + (y + b.height / 2 | 0); })()") ||
    fail "no Plindo button in the top bar"
read -r bx by <<<"${button//\"/}"
click_at "$bx" "$by"
menu_open() { [ "$(shell_value "imports.ui.main.panel.statusArea['plindo'].menu.isOpen")" = "true" ]; }
wait_for 10 menu_open || fail "the top-bar menu did not open at a click on $bx,$by"
items="imports.ui.main.panel.statusArea['plindo'].menu._getMenuItems().map(i => i.label?.text ?? '').join('|')"
expected='"Desktop: desk|Lock Screen: lock||Swap Wallpapers|Reapply Wallpapers|Browse Wallpapers…||Pause Switching|Launch at Login||Open Plindo|Quit Plindo"'
menu_filled() { [ "$(shell_value "$items")" = "$expected" ]; }
wait_for 10 menu_filled || fail "the top-bar menu holds $(shell_value "$items")"
shot menu
keep "$WORK/menu.png" gnome-wayland-menu
gsettings set org.gnome.desktop.background picture-uri-dark "file://$WORK/desk.png"
reapply=$(shell_value "(() => { const i = imports.ui.main.panel.statusArea['plindo'].menu._getMenuItems().find(i => i.label?.text === 'Reapply Wallpapers'); const [x, y] = i.get_transformed_position(); return (x + i.width / 2 | 0) + ' ' + (y + i.height / 2 | 0); })()")
read -r rx ry <<<"${reapply//\"/}"
click_at "$rx" "$ry"
reapplied() { [ "$(setting picture-uri-dark)" = "$lock_uri" ]; }
wait_for 15 reapplied || fail "Reapply Wallpapers did not set the lock picture again: $(setting picture-uri-dark)"

# Locking shows the lock picture, blurred.
gdbus call --session --dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver \
    --method org.gnome.ScreenSaver.Lock >/dev/null
locked() { [ "$(shell_value "imports.ui.main.screenShield.locked")" = "true" ]; }
wait_for 20 locked || fail "the screen did not lock"
# The lock screen lowers a black curtain until someone moves the pointer.
move_pointer() {
    shell_eval "(() => { const C = imports.gi.Clutter; const d = C.get_default_backend().get_default_seat().create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
        const t = global.get_current_time() * 1000; d.notify_absolute_motion(t, 600, 500); d.notify_absolute_motion(t + 1000, 640, 520); return true; })()" >/dev/null
}
lock_blue() { move_pointer && shot locked && mean_near "$WORK/locked.png" 400x200+440+60 "40,60,200" 40; }
wait_for 20 lock_blue || fail "the lock screen does not show the lock picture"
keep "$WORK/locked.png" gnome-wayland-locked
shell_eval "imports.ui.main.screenShield.deactivate(false)" >/dev/null
unlocked() { [ "$(shell_value "imports.ui.main.screenShield.locked")" = "false" ]; }
wait_for 20 unlocked || fail "the screen did not unlock"

# A movie plays on the desktop, and its decoder pauses while fullscreen windows cover both
# monitors (and goes on once they are gone).
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -pix_fmt yuv420p "$WORK/clip.mp4"
out=$(plindo apply --desktop "$WORK/clip.mp4" --lock "$WORK/lock.png") || fail "movie apply failed: $out"
second_monitor() { convert "$WORK/$1.png" -crop 1024x700+1280+60 +repage "$WORK/$1-m2.png"; }
not_red() { shot movie1 && second_monitor movie1 && [ "$(pixel_at "$WORK/movie1.png" 2200 700)" != "200,40,40" ]; }
wait_for 30 not_red || fail "the movie does not replace the picture"
moved() {
    shot movie2 && second_monitor movie2 &&
        [ "$(compare -metric AE "$WORK/movie1-m2.png" "$WORK/movie2-m2.png" null: 2>&1 || true)" -gt 1000 ]
}
wait_for 20 moved || fail "the movie desktop does not change between two screenshots"
keep "$WORK/movie2.png" gnome-wayland-movie
lines() { wc -l <"$FRAMES"; }
logged_after() { tail -n +"$(($1 + 1))" "$FRAMES" | grep -q "$2"; }
mark=$(lines)
run_bg cover0 /usr/bin/python3 "$PLINDO_SOURCE_DIR/tests/support/ordinary_window.py" Cover0 0,160,0 300 200
run_bg cover1 /usr/bin/python3 "$PLINDO_SOURCE_DIR/tests/support/ordinary_window.py" Cover1 0,160,0 300 200
covers_up() { [ "$(shell_value "global.display.list_all_windows().filter(w => w.get_title()?.startsWith('Cover')).length")" = "2" ]; }
wait_for 20 covers_up || fail "the covering windows did not open"
shell_eval "global.display.list_all_windows().filter(w => w.get_title()?.startsWith('Cover')).forEach(w => {
    w.move_to_monitor(Number(w.get_title().slice(5))); w.make_fullscreen(); }); true" >/dev/null
wait_for 20 logged_after "$mark" "^decoder paused" || fail "the decoder did not pause under fullscreen windows"
covered() { shot_pixel_is covered 640 400 "0,160,0" && [ "$(pixel_at "$WORK/covered.png" 1800 400)" = "0,160,0" ]; }
wait_for 20 covered || fail "the fullscreen windows do not cover both monitors"
keep "$WORK/covered.png" gnome-wayland-covered
mark=$(lines)
kill "${X_PIDS[-1]}" "${X_PIDS[-2]}"
wait_for 20 logged_after "$mark" "^decoder resumed" || fail "the decoder did not resume once uncovered"

# The extension off: the status line and `plindo status` say what to do; an apply still sets the
# lock side.
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Extensions.DisableExtension "$UUID" >/dev/null
notice() { plindo status | jq -r '.notice // ""'; }
noticed() { notice | grep -q "gnome-extensions enable $UUID"; }
wait_for 20 noticed || fail "plindo status has no notice: $(plindo status)"
no_renderer() { [ "$(shell_value "$renderer_titles")" = '""' ]; }
wait_for 20 no_renderer || fail "the renderer windows stayed after the extension went off"
out=$(plindo apply --desktop "$WORK/lock.png" --lock "$WORK/desk.png") || fail "apply without the extension failed: $out"
[ "$(setting picture-uri)" = "'file://$WORK/desk.png'" ] || fail "without the extension the lock side was not set: $(setting picture-uri)"
plindo >/dev/null 2>&1 || true # shows the window
# GNOME on Wayland does not let a window raise itself; the Shell brings it forward, as a click
# on it would.
window_front() {
    [ "$(shell_value "(() => { const w = global.display.list_all_windows().find(w => w.get_title() === 'Plindo');
        if (!w) return false; w.activate(global.get_current_time()); return global.display.focus_window === w; })()")" = "true" ]
}
wait_for 20 window_front || fail "the window did not come forward"
shot window
keep "$WORK/window.png" gnome-wayland-no-extension
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Extensions.EnableExtension "$UUID" >/dev/null
wait_for 30 two_windows || fail "the renderer did not come back with the extension"
# With the top-bar menu, closing the window hides it, as with a status item (not minimised).
shell_eval "global.display.list_all_windows().find(w => w.get_title() === 'Plindo')?.delete(global.get_current_time()); true" >/dev/null
window_gone() { [ "$(shell_value "global.display.list_all_windows().some(w => w.get_title() === 'Plindo')")" = "false" ]; }
wait_for 20 window_gone || fail "closing the window did not hide it: $(shell_value "global.display.list_all_windows().map(w => w.get_title() + ':' + w.minimized).join('|')")"

# Quit: the renderer and every clone go, and the desktop picture stays as the background.
quit_desktop_app
wait_for 20 no_renderer || fail "the renderer is still there after quit"
clones_left=$(shell_value "(() => { let n = 0; const walk = a => { if (a.name === 'PlindoDesktop') n++; a.get_children().forEach(walk); }; walk(global.stage); return n; })()")
[ "$clones_left" = "0" ] || fail "$clones_left desktop clones are left after quit"
[ "$(setting picture-uri)" = "'file://$WORK/lock.png'" ] || fail "the desktop picture was not handed back: $(setting picture-uri)"
[ -z "$(shell_value "imports.ui.main.panel.statusArea['plindo'] ? 'menu' : ''" | tr -d '"')" ] || fail "the top-bar menu stayed after quit"
echo "PASS"
