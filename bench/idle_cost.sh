#!/usr/bin/env bash
# Idle cost: the app with an image pair armed and its window hidden (a login start) on a two-screen
# Xvfb, left alone once its start-up work is over. Measured after a quiet start, and after starts
# with every core busy for the first LOAD_SECONDS (a session starting everything at once, where an
# animation cut short by the hide used to keep ticking for good), several rounds since the timing
# differs each time. Targets, in every round: at most 0.5 % of one core and at most one main-thread
# wake-up a second. Prints ratio lines; a loaded figure is the worst of its rounds.
set -euo pipefail
build=${1:?build directory}
seconds=${IDLE_SECONDS:-30}
load_seconds=${LOAD_SECONDS:-25}
rounds=${LOADED_ROUNDS:-3}
host="$build/tools/plindo-host/plindo-host"
app="$build/src/app/plindo"
source "$(dirname "$0")/lib/idle.sh"
scratch_folder

pair_root
x_session 1920x1080x24 1280x720x24

# `rest_after_start LOAD` starts the app (with every core busy for its first LOAD seconds when LOAD
# is positive), waits for the load and the start-up work to end, measures the rest (rest_cost) and
# stops the app.
rest_after_start() {
    local load=$1 app_pid
    [ "$load" -gt 0 ] && busy_cores "$load"
    "$app" --launched-at-login >>"$work/app.log" 2>&1 & app_pid=$!
    pids+=($app_pid)
    [ "$load" -gt 0 ] && sleep "$load"
    wait_until_settled "$app_pid"
    rest_cost "$app_pid" "$seconds"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
}

rest_after_start 0
echo "ratio idle_cpu_percent_of_one_core $REST_CPU_PERCENT (target <= 0.5; quiet start, $REST_CPU_MS ms of CPU over $seconds s)"
echo "ratio idle_main_wakeups_per_second $REST_WAKEUPS_PER_SECOND (target <= 1; quiet start, over $seconds s)"

cpu=() woke=()
for _ in $(seq "$rounds"); do
    rest_after_start "$load_seconds"
    cpu+=("$REST_CPU_PERCENT") woke+=("$REST_WAKEUPS_PER_SECOND")
done
worst() { printf '%s\n' "$@" | sort -g | tail -1; }
echo "ratio idle_after_loaded_start_cpu_percent_of_one_core $(worst "${cpu[@]}") (target <= 0.5; worst of $rounds rounds: ${cpu[*]}; every core busy for the first $load_seconds s)"
echo "ratio idle_after_loaded_start_main_wakeups_per_second $(worst "${woke[@]}") (target <= 1; worst of $rounds rounds: ${woke[*]}; over $seconds s each)"
