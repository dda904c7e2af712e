#!/usr/bin/env bash
# Memory at rest: resident (RSS) and proportional (PSS, from /proc/PID/smaps_rollup) memory of the
# app on the stand-in host, on a two-screen Xvfb with a window manager and a tray: just started at
# login with an image pair and the window hidden; after its main window was opened and closed;
# and with a 1080p60 movie on the desktop of both displays. Prints ratio lines with their targets
# and writes a breakdown of where the memory goes (heap and other anonymous memory, each mapped
# library, graphics buffers) to memory_report.txt next to the log.
set -euo pipefail
build=${1:?build directory}
host="$build/tools/plindo-host/plindo-host"
app="$build/src/app/plindo"
report="$build/bench/memory_report.txt"
source "$(dirname "$0")/lib/idle.sh"
scratch_folder

pair_root
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=60 -t 6 -c:v libx264 -preset veryfast \
    -pix_fmt yuv420p "$work/movie.mp4"
x_session 1920x1080x24 1920x1080x24
tint2 >/dev/null 2>&1 & pids+=($!)
sleep 1.5 # the tray must be up before the app looks for it, so that closing hides the window

# Resident and proportional memory in MB of process $1 into RSS_MB and PSS_MB.
memory() {
    RSS_MB=$(awk '/^Rss:/ { printf "%.1f", $2 / 1024 }' /proc/"$1"/smaps_rollup)
    PSS_MB=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' /proc/"$1"/smaps_rollup)
}

# Where the resident memory of process $1 goes, by mapping: anonymous memory (heap, thread stacks,
# the libraries' own allocations), graphics buffers (shared memory with the X server, DRI), and
# each mapped file (libraries, fonts, caches), the largest first.
breakdown() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"
            if (name ~ /^\/(SYSV|dev\/dri|dev\/shm|memfd:)/ || $0 ~ /SYSV|memfd/) name = "[graphics buffers: " name "]"
            next }
        /^Rss:/ { rss[name] += $2; total += $2 }
        END {
            for (k in rss) if (rss[k] >= 512) printf "%8.1f MB  %s\n", rss[k] / 1024, k
            printf "%8.1f MB  total\n", total / 1024
        }' /proc/"$1"/smaps | sort -rn | head -25
}

section() {
    local title=$1 pid=$2
    memory "$pid"
    { echo "== $title: RSS $RSS_MB MB, PSS $PSS_MB MB"; breakdown "$pid"; echo; } >>"$report"
}

: >"$report"
"$app" --launched-at-login >"$work/app.log" 2>&1 & app_pid=$!; pids+=($app_pid)
wait_until_settled "$app_pid"
section "image pair, started at login with the window hidden" "$app_pid"
hidden_rss=$RSS_MB hidden_pss=$PSS_MB

# A second start asks the running app to show its window; closing it hides it to the tray.
"$app" >/dev/null 2>&1 || true
for _ in $(seq 100); do wmctrl -l | grep -q ' Plindo$' && break; sleep 0.1; done
sleep 3
wmctrl -c Plindo
for _ in $(seq 100); do wmctrl -l | grep -q ' Plindo$' || break; sleep 0.1; done
wait_until_settled "$app_pid"
section "after the main window was opened and closed" "$app_pid"
window_rss=$RSS_MB window_pss=$PSS_MB

"$app" apply --desktop "$work/movie.mp4" --lock "$work/lock.jpg" >/dev/null
sleep 15 # the movie plays on both displays; the apply's work is behind
section "1080p60 movie desktop on two displays" "$app_pid"
movie_rss=$RSS_MB movie_pss=$PSS_MB

cat "$report"
echo "ratio memory_image_pair_hidden_rss_mb $hidden_rss (target <= 120; PSS $hidden_pss MB)"
awk -v a="$window_rss" -v b="$hidden_rss" -v p="$window_pss" 'BEGIN {
    printf "ratio memory_after_window_closed_vs_before %.2f (target <= 1.2; RSS %.1f MB after, %.1f MB before; PSS %.1f MB)\n", a / b, a, b, p }'
echo "ratio memory_movie_desktop_two_displays_rss_mb $movie_rss (target <= 200; PSS $movie_pss MB)"
