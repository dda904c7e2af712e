# What the idle-cost and memory benchmarks share; source it. `idle_cpu NAME PID SECONDS` waits until the start-up
# work of process PID is over, then measures SECONDS of rest and prints NAME's ratio lines: the whole
# process's CPU in percent of one core (target at most 0.5) and the main thread's wake-ups a second
# (target at most 1).

# CPU time of the whole process in clock ticks (user + system from /proc/PID/stat), which keeps what
# threads that have already exited used (an idle pool thread expiring, the launch's decoders).
cpu_ticks() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'; }

# Returns once the start-up work of process PID is over: two sweep periods in a row (4 s each) that
# cost less than 2 % of a core, so the launch's re-sets at 2 and 8 seconds and the first decode are
# behind. At most 120 s.
wait_until_settled() {
    local pid=$1 hz quiet=0 previous now
    hz=$(getconf CLK_TCK)
    previous=$(cpu_ticks "$pid")
    for _ in $(seq 30); do
        sleep 4
        now=$(cpu_ticks "$pid")
        if [ $((now - previous)) -le $((hz * 4 * 2 / 100)) ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 2 ] && break
        else
            quiet=0
        fi
        previous=$now
    done
}

# Times the main thread of process PID gave up the processor of its own accord: each is one wake-up
# of the event loop (a timer, an animation frame, a socket), whatever it then costs.
main_wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' /proc/"$1"/task/"$1"/status; }

# `rest_cost PID SECONDS` measures SECONDS of rest of process PID into REST_CPU_PERCENT (of one
# core), REST_WAKEUPS_PER_SECOND (the main thread's) and REST_CPU_MS.
rest_cost() {
    local pid=$1 seconds=$2 hz before after woke_before woke_after
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$pid")
    woke_before=$(main_wakeups "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    woke_after=$(main_wakeups "$pid")
    REST_CPU_PERCENT=$(awk -v u=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * u / hz / s }')
    REST_CPU_MS=$(awk -v u=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.1f", 1000 * u / hz }')
    REST_WAKEUPS_PER_SECOND=$(awk -v w=$((woke_after - woke_before)) -v s="$seconds" 'BEGIN { printf "%.2f", w / s }')
}

idle_cpu() {
    local name=$1 pid=$2 seconds=$3
    wait_until_settled "$pid"
    rest_cost "$pid" "$seconds"
    echo "ratio $name $REST_CPU_PERCENT (target <= 0.5; $REST_CPU_MS ms of CPU over $seconds s)"
    echo "ratio ${name%_cpu_percent_of_one_core}_main_wakeups_per_second $REST_WAKEUPS_PER_SECOND (target <= 1; over $seconds s)"
}

# Keeps every core busy for SECONDS in the background (a session starting everything at once).
busy_cores() {
    local seconds=$1 i
    for i in $(seq "$(nproc)"); do
        timeout "$seconds" sh -c 'while :; do :; done' &
    done
}

# A scratch folder $work, and the list pids of processes to end with it when the script exits.
scratch_folder() {
    work=$(mktemp -d)
    pids=()
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
}

# A stand-in host root in $work/root with a saved image pair (two 3000 x 2000 JPEGs in $work), set
# as PLINDO_HOST_ROOT; $host is the control tool.
pair_root() {
    export PLINDO_HOST_ROOT="$work/root"
    "$host" init >/dev/null
    convert -size 3000x2000 gradient:'#c03030-#3030c0' "$work/desk.jpg"
    convert -size 3000x2000 gradient:'#30c030-#c0c030' "$work/lock.jpg"
    "$host" defaults write PlindoDesktopImagePath -string "$work/desk.jpg"
    "$host" defaults write PlindoLoginImagePath -string "$work/lock.jpg"
}

# Xvfb with the screens given as arguments (WxHxD each) and openbox on it, as DISPLAY; their
# process ids go to the caller's pids.
x_session() {
    local n args=() i=0 size
    n=$(free_display)
    for size in "$@"; do args+=(-screen "$i" "$size"); i=$((i + 1)); done
    Xvfb ":$n" "${args[@]}" -nolisten tcp >/dev/null 2>&1 & pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 & pids+=($!)
}

# A free X display number from 150 on.
free_display() {
    local n
    for n in $(seq 150 199); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break; done
    echo "$n"
}
