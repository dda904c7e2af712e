#!/usr/bin/env bash
# Idle cost on KDE Plasma with a video desktop: the movie plays inside plasmashell (Plindo's
# wallpaper plugin), so Plindo's own process must stay idle: target at most 0.5 % of one core. Also
# reports plasmashell's CPU while it plays against mpv decoding the same file alone (--vo=null), for
# the note: under Xvfb plasmashell draws through Mesa's software OpenGL, which a GPU does instead.
# Prints ratio lines.
set -euo pipefail
source "$(dirname "$0")/lib/idle.sh"
build=${1:?build directory}
seconds=${IDLE_SECONDS:-60}
app="$build/src/app/plindo"
work=$(mktemp -d)
pids=()
cleanup() {
    # plasmashell's file workers outlive it; they are this run's alone, named by its runtime folder.
    pkill -KILL -f -- "local:$work/run/" 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" XDG_SESSION_TYPE=x11
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
# Qt 5's video output draws through OpenGL only; with no sound server the muted player discards.
export LIBGL_ALWAYS_SOFTWARE=1 QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink
unset PLINDO_HOST_ROOT
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=30 -t 10 -pix_fmt yuv420p "$work/clip.mp4"
convert -size 1600x1000 xc:'rgb(40,60,200)' "$work/lock.png"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
kwin_x11 >"$work/kwin.log" 2>&1 & pids+=($!)
plasmashell >"$work/plasmashell.log" 2>&1 & shell_pid=$!; pids+=($shell_pid)
containment_up() {
    [ "$(qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript \
        'print(desktops().length)' 2>/dev/null)" -ge 1 ] 2>/dev/null
}
for _ in $(seq 600); do containment_up && break; sleep 0.1; done

"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
for _ in $(seq 200); do "$app" status >/dev/null 2>&1 && break; sleep 0.1; done
"$app" apply --desktop "$work/clip.mp4" --lock "$work/lock.png"

ticks_per_second=$(getconf CLK_TCK)
percent() { awk -v used="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * used / hz / s }'; }
# The launch's re-sets and the apply behind before Plindo is measured.
wait_until_settled "$app_pid"
app_before=$(cpu_ticks "$app_pid")
shell_before=$(cpu_ticks "$shell_pid")
sleep "$seconds"
app_used=$(($(cpu_ticks "$app_pid") - app_before))
shell_used=$(($(cpu_ticks "$shell_pid") - shell_before))

mpv --no-config --loop --vo=null --ao=null "$work/clip.mp4" >/dev/null 2>&1 & mpv_pid=$!; pids+=($mpv_pid)
sleep 2
mpv_before=$(cpu_ticks "$mpv_pid")
sleep "$seconds"
mpv_used=$(($(cpu_ticks "$mpv_pid") - mpv_before))

app_pct=$(percent "$app_used")
shell_pct=$(percent "$shell_used")
mpv_pct=$(percent "$mpv_used")
echo "ratio plasma_video_desktop_plindo_cpu_percent_of_one_core $app_pct (target <= 0.5; the movie plays in plasmashell)"
awk -v a="$shell_pct" -v m="$mpv_pct" 'BEGIN {
    printf "ratio plasma_video_desktop_plasmashell_vs_mpv_null %.2f (plasmashell %.1f %%, mpv --vo=null %.1f %% of one core; plasmashell on software OpenGL under Xvfb)\n", (m > 0 ? a / m : 0), a, m
}'
