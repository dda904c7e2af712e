#!/usr/bin/env bash
# Wake on the desktop host: logind's PrepareForSleep(false), and the end of a session lock
# (LockedHint turning false), from a logind double on a private bus given to the app as its
# system bus, each reach the app as a wake, and a root picture whose record was lost is repaired.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

start_bare_x 1280x800
start_session_bus
start_openbox

# The private "system" bus with logind on it.
start_system_bus
start_double logind LOGIND_PID

make_pair_pictures
start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"

# Removing Plindo's record of the root picture makes the display read as showing nothing, which
# a sweep repairs; removing it fires no change signal of its own. That the repair comes early (the
# catch-up sweeps at 0.5, 2 and 5 s) is the switcher's unit test on the manual clock; here the
# signal must reach the app over the real bus, as its log says, and a repair must follow it.
recorded() { xprop -root _PLINDO_ROOT_PICTURES | grep -q '='; }
forget() { xprop -root -remove _PLINDO_ROOT_PICTURES; }
wait_for 10 recorded || fail "the apply did not record the root picture"

# $1: what the double sends (a signal to it), $2: the line the app logs when it arrives.
repaired_after() {
    forget
    local before
    before=$(grep -cF "$2" "$WORK/app.log" || true)
    kill -"$1" "$LOGIND_PID"
    logged() { [ "$(grep -cF "$1" "$WORK/app.log")" -gt "$2" ]; }
    wait_for 10 logged "$2" "$before" || fail "the app did not take $1 as \"$2\""
    wait_for 10 recorded || fail "no sweep repaired the root picture after $1"
}
repaired_after USR1 "Plindo: woke from sleep" # PrepareForSleep(false)
repaired_after USR2 "Plindo: the session was unlocked" # LockedHint true, then false
quit_desktop_app
echo "PASS"
