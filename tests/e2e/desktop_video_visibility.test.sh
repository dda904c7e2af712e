#!/usr/bin/env bash
# The video desktop on the desktop host (plain X11 under openbox, two screens) pauses where nobody
# looks: a full-screen window on the first screen stops the frames there only; logind's LockedHint
# pauses every display; UPower's OnBattery pauses them when "Pause video on battery" is on and not
# when it is off. A system bus without UPower, or without logind, leaves the video playing with
# one log line.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

start_xvfb -screen 0 1280x720x24 -screen 1 1024x600x24
start_session_bus
start_openbox 0
start_openbox 1
start_system_bus
start_double logind LOGIND_PID

ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -pix_fmt yuv420p "$WORK/clip.mp4"
convert -size 640x360 xc:'#3060c0' "$WORK/lock.png"

lines() { wc -l <"$LOG"; }
shown_after() { tail -n +"$(($2 + 1))" "$LOG" | grep -c "^shown $1 " || true; }
at_least() { [ "$(shown_after "$1" "$2")" -ge "$3" ]; }
logged_after() { tail -n +"$(($1 + 1))" "$LOG" | grep -q "$2"; }
plays_on_both() {
    local mark
    mark=$(lines)
    wait_for 20 at_least 1 "$mark" 20 || fail "display 1 shows no video frames ($1)"
    wait_for 20 at_least 2 "$mark" 20 || fail "display 2 shows no video frames ($1)"
}
# $1: a name for this run; the rest go to the app.
start_video_app() {
    LOG="$WORK/frames-$1.log"
    : >"$LOG"
    PLINDO_FRAME_LOG="$LOG" start_desktop_app "${@:2}"
}
# Exactly one line of the app's log says $1.
logged_once() { [ "$(grep -c "$1" "$WORK/app.log")" = 1 ]; }
# $1: the signal that turns the state on, $2 the one that turns it off, $3 the double's process.
pauses_and_resumes() {
    local mark
    mark=$(lines)
    kill -"$1" "$3"
    wait_for 10 logged_after "$mark" "^decoder paused" || fail "$4 did not pause the decoder"
    mark=$(lines)
    kill -"$2" "$3"
    wait_for 10 logged_after "$mark" "^decoder resumed" || fail "the end of $4 did not resume"
    plays_on_both "after $4"
}

# Logind and no UPower: the video plays on both screens, one line says the battery is not watched.
start_video_app logind
out=$(plindo apply --desktop "$WORK/clip.mp4" --lock "$WORK/lock.png") || fail "apply failed: $out"
plays_on_both "at the start"
logged_once "UPower does not answer" || fail "not one line about the missing UPower: $(cat "$WORK/app.log")"

# A full-screen window on the first screen stops the frames there only.
DISPLAY="$DISPLAY.0" xmessage -name cover cover >/dev/null 2>&1 &
X_PIDS+=($!)
cover=$(DISPLAY="$DISPLAY.0" visible_window_named '^cover$' 10) || fail "no covering window"
mark=$(lines)
DISPLAY="$DISPLAY.0" wmctrl -i -r "$cover" -b add,fullscreen
wait_for 10 logged_after "$mark" "^receiving 1 off" || fail "display 1 still gets frames under a full-screen window"
mark=$(lines)
wait_for 10 at_least 2 "$mark" 30 || fail "display 2 stopped playing when only display 1 was covered"
[ "$(shown_after 1 "$mark")" = 0 ] || fail "display 1 got frames while covered"
logged_after 0 "^decoder paused" && fail "the decoder paused with display 2 still seen"
mark=$(lines)
DISPLAY="$DISPLAY.0" wmctrl -i -c "$cover"
wait_for 10 logged_after "$mark" "^receiving 1 on" || fail "display 1 was not uncovered"
plays_on_both "after the full-screen window"

# The session's lock pauses every display.
pauses_and_resumes HUP HUP "$LOGIND_PID" "the session's lock"
quit_desktop_app

# UPower and no logind: the video plays, one line says the lock is not watched; battery pauses.
kill "$LOGIND_PID"
start_double upower UPOWER_PID
start_video_app upower
plays_on_both "without logind"
logged_once "logind does not answer" || fail "not one line about the missing logind: $(cat "$WORK/app.log")"
pauses_and_resumes USR1 USR2 "$UPOWER_PID" "running on battery"
quit_desktop_app

# With "Pause video on battery" off, running on battery changes nothing.
/usr/bin/python3 - "$XDG_CONFIG_HOME/Plindo/com.plindo.Plindo.plist" <<'PY'
import os, plistlib, sys
path = sys.argv[1]
with open(path, "rb") as f:
    values = plistlib.load(f)
values["PlindoPauseVideoOnBattery"] = False
with open(path + ".new", "wb") as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY)
os.replace(path + ".new", path)
PY
start_video_app battery-setting-off
plays_on_both "with the battery setting off"
mark=$(lines)
kill -USR1 "$UPOWER_PID"
wait_for 10 at_least 1 "$mark" 60 || fail "running on battery stopped the video with the setting off"
logged_after "$mark" "^decoder paused" && fail "the decoder paused on battery with the setting off"
kill -USR2 "$UPOWER_PID"
quit_desktop_app
echo "PASS"
