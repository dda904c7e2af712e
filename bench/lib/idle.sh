# What the idle-cost benchmarks share; source it. `idle_cpu NAME PID SECONDS` waits until the start-up
# work of process PID is over, then prints NAME's ratio line: the whole process's CPU over SECONDS,
# in percent of one core (target at most 0.5).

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

idle_cpu() {
    local name=$1 pid=$2 seconds=$3 hz before after
    hz=$(getconf CLK_TCK)
    wait_until_settled "$pid"
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    awk -v name="$name" -v s="$seconds" -v used=$((after - before)) -v hz="$hz" 'BEGIN {
        pct = 100 * used / hz / s
        printf "ratio %s %.3f (target <= 0.5; %.1f ms of CPU over %d s)\n", name, pct, 1000 * used / hz, s
    }'
}

# A free X display number from 150 on.
free_display() {
    local n
    for n in $(seq 150 199); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break; done
    echo "$n"
}
