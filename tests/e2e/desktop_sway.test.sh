#!/usr/bin/env bash
# sway on Wayland, headless with two outputs and Debian's default config (whose `output * bg`
# starts swaybg with sway's own picture): the status item sits in swaybar's tray; an apply draws
# the desktop picture on both outputs above that background and writes the lock picture into
# swaylock's config, keeping the person's lines; an output made later gets the picture within
# seconds; a picture set in swaylock's config by hand becomes the lock choice; a movie desktop plays
# and stops on an output a full-screen window covers; after quit sway itself draws the desktop
# picture.
source "$(dirname "$0")/desktop_lib.sh"

# sway refuses to run as root: it runs as an unprivileged user (nobody) with a runtime folder and
# home of its own. The app and the tools run as root and connect to its sockets as any client does;
# what sway's own helpers read (the background picture the app hands to sway) lies in folders that
# user may enter.
SWAY_USER=nobody
SWAY_RUN="$WORK/sway-run"
SWAY_HOME="$WORK/sway-home"
chmod 755 "$WORK" "$HOME"
mkdir -p "$SWAY_RUN" "$SWAY_HOME"
chown "$SWAY_USER:$(id -gn "$SWAY_USER")" "$SWAY_RUN" "$SWAY_HOME"
chmod 700 "$SWAY_RUN"
# Screenshots are kept where PLINDO_E2E_SHOTS points, for a person to look at.
SHOTS=${PLINDO_E2E_SHOTS:-}
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

# A command as the runner of sway; started in the background, its process is the command's own.
AS_SWAY_USER=(setpriv --reuid="$SWAY_USER" --regid="$(id -g "$SWAY_USER")" --clear-groups)

# One session bus for sway's bar (which hosts the StatusNotifierItem tray) and the app, run by
# sway's user and open to both users.
BUS="$SWAY_RUN/bus"
bus_config "$WORK/bus.conf" "unix:path=$BUS" any-user
chmod 644 "$WORK/bus.conf"
"${AS_SWAY_USER[@]}" dbus-daemon --config-file="$WORK/bus.conf" --nofork >"$WORK/bus.log" 2>&1 &
X_PIDS+=($!)
wait_for 10 test -S "$BUS" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$BUS"

"${AS_SWAY_USER[@]}" env -i PATH="$PATH" HOME="$SWAY_HOME" XDG_RUNTIME_DIR="$SWAY_RUN" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 \
    sway -c /etc/sway/config >"$WORK/sway.log" 2>&1 &
X_PIDS+=($!)
sway_up() { compgen -G "$SWAY_RUN/sway-ipc.*.sock" && [ -S "$SWAY_RUN/wayland-1" ]; }
wait_for 20 sway_up || fail "sway did not start"
SWAYSOCK=$(compgen -G "$SWAY_RUN/sway-ipc.*.sock" | head -1)
export SWAYSOCK
# An absolute WAYLAND_DISPLAY: the app keeps its own runtime folder.
export WAYLAND_DISPLAY="$SWAY_RUN/wayland-1"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway QT_QPA_PLATFORM=wayland
unset DISPLAY

# Screenshot of output $1 into $WORK/$1.png (and a copy named $2 among the kept screenshots).
shot() {
    grim -o "$1" "$WORK/$1.png" || return 1
    [ -z "$SHOTS" ] || [ -z "${2:-}" ] || cp "$WORK/$1.png" "$SHOTS/$2.png"
}
# Whether output $1 shows colour $2 at its centre and near its bottom-right corner (the bar of the
# default config is at the top).
output_shows() {
    shot "$1" "${3:-}" && [ "$(pixel_at "$WORK/$1.png" 640 400)" = "$2" ] &&
        [ "$(pixel_at "$WORK/$1.png" 1270 710)" = "$2" ]
}
swaybg_drawn() { shot "$1" && [ "$(pixel_at "$WORK/$1.png" 640 400)" != "0,0,0" ]; }

make_pair_pictures
RED="200,40,40"
for output in HEADLESS-1 HEADLESS-2; do
    wait_for 10 swaybg_drawn "$output" || fail "sway's own background is not drawn on $output"
done
output_shows HEADLESS-1 "$RED" && fail "the desktop picture is there before any apply"

# The person's own swaylock config: a comment, a colour, a picture and a flag.
mkdir -p "$XDG_CONFIG_HOME/swaylock"
printf '# my lock\ncolor=202020\nimage=/usr/share/backgrounds/sway/Sway_Wallpaper_Blue_1366x768.png\nshow-failed-attempts\n' \
    >"$XDG_CONFIG_HOME/swaylock/config"

FRAMES="$WORK/frames.log"
: >"$FRAMES"
# The bar's tray is up before the app looks for one.
tray_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
        grep -q '"org.kde.StatusNotifierWatcher"'
}
wait_for 10 tray_up || fail "sway's bar hosts no tray"
PLINDO_FRAME_LOG="$FRAMES" start_desktop_app
# The status item sits in the bar's tray, so the window of a start at login stays hidden.
tray_item() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems | grep -q 'string "'
}
wait_for 10 tray_item || fail "the status item is not in the tray"
plindo_views() { swaymsg -t get_tree | jq -e --argjson p "$APP_PID" '[.. | objects | select(.pid? == $p)] | length > 0'; }
plindo_views && fail "the main window shows after a start at login with a tray"
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[[ "$out" == *"(swaylock)"* ]] || fail "the applied message does not name swaylock: $out"
wait_for 10 output_shows HEADLESS-1 "$RED" picture-1 || fail "HEADLESS-1 does not show the desktop picture"
wait_for 10 output_shows HEADLESS-2 "$RED" picture-2 || fail "HEADLESS-2 does not show the desktop picture"
expected=$(printf '# my lock\ncolor=202020\nimage=%s\nshow-failed-attempts\n' "$WORK/lock.png")
[ "$(cat "$XDG_CONFIG_HOME/swaylock/config")" = "$expected" ] ||
    fail "swaylock's config is not the person's with the lock picture: $(cat "$XDG_CONFIG_HOME/swaylock/config")"
plindo status | jq -e --arg l "$WORK/lock.png" '[.displays[] | .wallpaper == $l] | all' >/dev/null ||
    fail "the lock picture does not read back: $(plindo status)"

# An output plugged in later.
swaymsg create_output >/dev/null
wait_for 5 output_shows HEADLESS-3 "$RED" picture-3 || fail "the new output does not show the desktop picture"

# A picture set in swaylock's config by hand becomes the lock choice (after the settle period
# and its confirmation); the desktop stays.
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
sed -i "s|^image=.*|image=$WORK/third.png|" "$XDG_CONFIG_HOME/swaylock/config"
adopted_lock() { [ "$(plindo status | jq -r .lock)" = "$WORK/third.png" ]; }
wait_for 30 adopted_lock || fail "the picture set in swaylock's config was not adopted: $(plindo status)"
[ "$(plindo status | jq -r .desktop)" = "$WORK/desk.png" ] || fail "the desktop choice changed: $(plindo status)"
grep -qx "image=$WORK/third.png" "$XDG_CONFIG_HOME/swaylock/config" || fail "swaylock's config lost the person's picture"
output_shows HEADLESS-1 "$RED" || fail "the desktop changed with the lock side"

# A movie desktop: the canvas changes between two screenshots of an output.
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -pix_fmt yuv420p "$WORK/clip.mp4"
out=$(plindo apply --desktop "$WORK/clip.mp4" --lock "$WORK/lock.png") || fail "movie apply failed: $out"
lines() { wc -l <"$FRAMES"; }
logged_after() { tail -n +"$(($1 + 1))" "$FRAMES" | grep -q "$2"; }
shown_after() { tail -n +"$(($2 + 1))" "$FRAMES" | grep -c "^shown $1 " || true; }
frames_on() { [ "$(shown_after "$1" "$2")" -ge "$3" ]; }
not_red() { shot "$1" && [ "$(pixel_at "$WORK/$1.png" 640 400)" != "$RED" ]; }
wait_for 10 not_red HEADLESS-1 || fail "HEADLESS-1 still shows the picture after the movie apply"
moving() {
    shot HEADLESS-1 && cp "$WORK/HEADLESS-1.png" "$WORK/before.png" && sleep 0.5 &&
        shot HEADLESS-1 && ! cmp -s "$WORK/before.png" "$WORK/HEADLESS-1.png"
}
wait_for 10 moving || fail "the movie does not move on HEADLESS-1"
[ -n "$SHOTS" ] && cp "$WORK/before.png" "$SHOTS/movie-1a.png" && cp "$WORK/HEADLESS-1.png" "$SHOTS/movie-1b.png"

# A full-screen window on HEADLESS-1 stops the frames there only.
swaymsg 'focus output HEADLESS-1' >/dev/null
GDK_BACKEND=wayland zenity --info --title=cover --text=cover >/dev/null 2>&1 &
X_PIDS+=($!)
cover_mapped() { swaymsg -t get_tree | jq -e '[.. | objects | select(.name? == "cover")] | length > 0'; }
wait_for 10 cover_mapped || fail "no covering window"
mark=$(lines)
swaymsg '[title="^cover$"] fullscreen enable' >/dev/null
wait_for 10 logged_after "$mark" "^receiving [0-9]* off" || fail "no display stopped getting frames under a full-screen window"
covered=$(tail -n +"$((mark + 1))" "$FRAMES" | grep -m1 "^receiving [0-9]* off" | awk '{print $2}')
shot HEADLESS-1 covered-1
mark=$(lines)
others=$(plindo status | jq -r --arg c "$covered" '.displays[] | select((.display | tostring) != $c) | .display')
for display in $others; do
    wait_for 10 frames_on "$display" "$mark" 20 || fail "display $display stopped playing when only $covered was covered"
done
[ "$(shown_after "$covered" "$mark")" = 0 ] || fail "display $covered got frames while covered"
mark=$(lines)
swaymsg '[title="^cover$"] kill' >/dev/null
wait_for 10 logged_after "$mark" "^receiving $covered on" || fail "display $covered was not uncovered"
wait_for 10 frames_on "$covered" "$mark" 20 || fail "display $covered does not play again"

# Back to the picture, then quit: sway's own background shows it.
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
wait_for 10 output_shows HEADLESS-1 "$RED" || fail "HEADLESS-1 does not show the picture again"
quit_desktop_app
for output in HEADLESS-1 HEADLESS-2 HEADLESS-3; do
    wait_for 10 output_shows "$output" "$RED" "after-quit-${output#HEADLESS-}" ||
        fail "$output does not show the desktop picture after quit"
done
ps -u "$SWAY_USER" -o args= | grep -qF "$HOME/.cache/Plindo/sway/sway-background-" ||
    fail "swaybg does not draw the desktop picture: $(ps -u "$SWAY_USER" -o args=)"
echo "PASS"
