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

export PLINDO_HOST_ROOT="$work/root"
"$host" init >/dev/null
convert -size 3000x2000 gradient:'#c03030-#3030c0' "$work/desk.jpg"
convert -size 3000x2000 gradient:'#30c030-#c0c030' "$work/lock.jpg"
"$host" defaults write PlindoDesktopImagePath -string "$work/desk.jpg"
"$host" defaults write PlindoLoginImagePath -string "$work/lock.jpg"

for n in $(seq 150 199); do [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1920x1080x24 -screen 1 1280x720x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)

"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
# CPU time of the whole process in clock ticks (user + system from /proc/PID/stat), which keeps
# what threads that have already exited used (an idle pool thread expiring, the launch's decoders).
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { sed 's/.*) //' /proc/"$app_pid"/stat | awk '{ print $12 + $13 }'; }
# Start-up work is over once two sweep periods in a row (4 s each) cost less than 2 % of a core:
# the launch's re-sets at 2 and 8 seconds and the first decode are then behind. At most 120 s.
quiet=0
previous=$(cpu_ticks)
for _ in $(seq 30); do
    sleep 4
    now=$(cpu_ticks)
    if [ $((now - previous)) -le $((ticks_per_second * 4 * 2 / 100)) ]; then
        quiet=$((quiet + 1))
        [ "$quiet" -ge 2 ] && break
    else
        quiet=0
    fi
    previous=$now
done
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
awk -v s="$seconds" -v used=$((after - before)) -v hz="$ticks_per_second" 'BEGIN {
    pct = 100 * used / hz / s
    printf "ratio idle_cpu_percent_of_one_core %.3f (target <= 0.5; %.1f ms of CPU over %d s)\n", pct, 1000 * used / hz, s
}'
