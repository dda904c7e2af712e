#!/usr/bin/env bash
# Idle cost: the app with an image pair armed, left alone for 60 seconds on a two-screen Xvfb. The
# 4-second sweep must stay cheap: target at most 0.5 % of one core. Prints a ratio line.
set -euo pipefail
build=${1:?build directory}
seconds=${IDLE_SECONDS:-60}
host="$build/tools/plindo-host/plindo-host"
app="$build/src/app/plindo"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$(dirname "$0")/lib/idle.sh"

export PLINDO_HOST_ROOT="$work/root"
"$host" init >/dev/null
convert -size 3000x2000 gradient:'#c03030-#3030c0' "$work/desk.jpg"
convert -size 3000x2000 gradient:'#30c030-#c0c030' "$work/lock.jpg"
"$host" defaults write PlindoDesktopImagePath -string "$work/desk.jpg"
"$host" defaults write PlindoLoginImagePath -string "$work/lock.jpg"

n=$(free_display)
Xvfb ":$n" -screen 0 1920x1080x24 -screen 1 1280x720x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)

"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
idle_cpu idle_cpu_percent_of_one_core "$app_pid" "$seconds"
