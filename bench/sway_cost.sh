#!/usr/bin/env bash
# The cost of Plindo's canvas on sway (headless, two 1280x720 outputs, pixman, Debian's default
# config): idle with a picture pair armed (target at most 0.5 % of one core); a movie desktop while
# seen, against mpv decoding the same clip alone (--vo=null, the floor; the X11 canvas's own ratio
# is video_desktop_cpu_vs_mpv_null); and the movie while full-screen windows cover both outputs
# (target at most 0.5 %). Prints ratio lines.
set -euo pipefail
build=${1:?build directory}
seconds=${IDLE_SECONDS:-30}
app="$build/src/app/plindo"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$(dirname "$0")/lib/idle.sh"

# sway refuses root: it runs as nobody, with folders of its own that the app reaches as a client.
chmod 755 "$work"
mkdir -p "$work/run" "$work/sway-home" "$work/home"
chown nobody:"$(id -gn nobody)" "$work/run" "$work/sway-home"
chmod 700 "$work/run"
# Started in the background, a command as nobody is its own process (so the clean-up ends it).
as_nobody=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
# One session bus for sway's bar (its tray holds the status item, so the main window stays hidden
# as at a login start) and the app, open to both users.
cat >"$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/run/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
chmod 644 "$work/bus.conf"
"${as_nobody[@]}" dbus-daemon --config-file="$work/bus.conf" --nofork >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -S "$work/run/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
"${as_nobody[@]}" env -i PATH="$PATH" HOME="$work/sway-home" XDG_RUNTIME_DIR="$work/run" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 \
    sway -c /etc/sway/config >"$work/sway.log" 2>&1 & pids+=($!)
for _ in $(seq 200); do [ -S "$work/run/wayland-1" ] && compgen -G "$work/run/sway-ipc.*.sock" >/dev/null && break; sleep 0.1; done
export SWAYSOCK=$(compgen -G "$work/run/sway-ipc.*.sock" | head -1)
export WAYLAND_DISPLAY="$work/run/wayland-1" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway QT_QPA_PLATFORM=wayland
export HOME="$work/home" XDG_RUNTIME_DIR="$work/app-run"
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY

convert -size 3000x2000 gradient:'#c03030-#3030c0' "$work/desk.jpg"
convert -size 3000x2000 gradient:'#30c030-#c0c030' "$work/lock.jpg"
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 -c:v libx264 -pix_fmt yuv420p "$work/clip.mp4"

tray_up() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames | grep -q StatusNotifierWatcher; }
for _ in $(seq 100); do tray_up && break; sleep 0.1; done
"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
for _ in $(seq 200); do "$app" status >/dev/null 2>&1 && break; sleep 0.1; done
"$app" apply --desktop "$work/desk.jpg" --lock "$work/lock.jpg" >/dev/null
idle_cpu sway_idle_cpu_percent_of_one_core "$app_pid" "$seconds"

ticks_per_second=$(getconf CLK_TCK)
percent() { awk -v used="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * used / hz / s }'; }
measure() { local before; before=$(cpu_ticks "$1"); sleep "$seconds"; echo $(($(cpu_ticks "$1") - before)); }

"$app" apply --desktop "$work/clip.mp4" --lock "$work/lock.jpg" >/dev/null
sleep 4
seen=$(percent "$(measure "$app_pid")")
mpv --no-config --loop --vo=null --ao=null "$work/clip.mp4" >/dev/null 2>&1 & mpv_pid=$!; pids+=($mpv_pid)
sleep 2
floor=$(percent "$(measure "$mpv_pid")")
kill "$mpv_pid"
awk -v a="$seen" -v m="$floor" 'BEGIN {
    printf "ratio sway_video_desktop_cpu_vs_mpv_null %.2f (target: within the X11 canvas ratio; Plindo %.1f %%, mpv --vo=null %.1f %% of one core, two 1280x720 outputs)\n", (m > 0 ? a / m : 0), a, m
}'

# Full-screen windows on both outputs: nobody sees the movie.
for output in HEADLESS-1 HEADLESS-2; do
    swaymsg "focus output $output" >/dev/null
    GDK_BACKEND=wayland zenity --info --title="cover-$output" --text=cover >/dev/null 2>&1 & pids+=($!)
    for _ in $(seq 100); do swaymsg -t get_tree | grep -q "\"cover-$output\"" && break; sleep 0.1; done
    swaymsg "[title=\"^cover-$output\$\"] fullscreen enable" >/dev/null
done
sleep 4
covered=$(percent "$(measure "$app_pid")")
echo "ratio sway_video_desktop_covered_cpu_percent_of_one_core $covered (target <= 0.5)"
