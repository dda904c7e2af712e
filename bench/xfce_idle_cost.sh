#!/usr/bin/env bash
# Idle cost on the desktop host under XFCE: xfconfd, xfwm4 and xfdesktop on an Xvfb screen, the app
# with an image pair applied through `plindo apply` (its pictures in xfconf, its canvas above
# xfdesktop), left alone for 60 seconds once start-up work has died down. Target at most 0.5 % of
# one core. Prints a ratio line.
set -euo pipefail
build=${1:?build directory}
seconds=${IDLE_SECONDS:-60}
app="$build/src/app/plindo"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$(dirname "$0")/lib/idle.sh"

# The desktop host in a home of its own, with no system bus of the machine's.
unset PLINDO_HOST_ROOT XDG_SESSION_ID
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
export XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=XFCE
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
convert -size 3000x2000 gradient:'#c03030-#3030c0' "$work/desk.jpg"
convert -size 3000x2000 gradient:'#30c030-#c0c030' "$work/lock.jpg"

n=$(free_display)
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >/dev/null 2>&1 & pids+=($!)
xfwm4 --compositor=off >/dev/null 2>&1 & pids+=($!)
xfdesktop >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xprop -root XFCE_DESKTOP_WINDOW 2>/dev/null | grep -q 'window id' && break; sleep 0.2; done

"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
for _ in $(seq 100); do "$app" status >/dev/null 2>&1 && break; sleep 0.2; done
"$app" apply --desktop "$work/desk.jpg" --lock "$work/lock.jpg"
idle_cpu xfce_idle_cpu_percent_of_one_core "$app_pid" "$seconds"
