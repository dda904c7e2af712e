#!/usr/bin/env bash
# A video desktop plays on both screens; a real full-screen window on the first screen stops the
# frames there only, covering the second screen too pauses the one decoder, and taking the windows
# away resumes both screens with the frame after the last one shown. A locked session and a
# machine on battery pause it as well.
source "$(dirname "$0")/lib.sh"

host init
start_x
# The second X screen gets a window manager of its own (openbox manages one screen), so that a
# window there can be made full-screen through EWMH as well.
DISPLAY="$DISPLAY.1" openbox >"$WORK/openbox1.log" 2>&1 &
X_PIDS+=($!)
make_clip "$WORK/clip.mp4" 640x360 4
host defaults write PlindoDesktopImagePath -string "$WORK/clip.mp4"
host defaults write PlindoDesktopSourceKind -string video
convert -size 640x360 xc:'#3060c0' "$WORK/lock.png"
host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
host defaults write PlindoLoginSourceKind -string image
LOG="$WORK/frames.log"
PLINDO_FRAME_LOG="$LOG" start_app --launched-at-login

lines() { wc -l <"$LOG"; }
# Frames shown on display $1 after line $2 of the log.
shown_after() { tail -n +"$(($2 + 1))" "$LOG" | grep -c "^shown $1 " || true; }
at_least() { [ "$(shown_after "$1" "$2")" -ge "$3" ]; }
logged_after() { tail -n +"$(($1 + 1))" "$LOG" | grep -q "$2"; }
# Whether X screen $1 shows something new between two screenshots.
screen_moves() {
    screenshot "$1" "$WORK/a$1.png" && sleep 0.3 && screenshot "$1" "$WORK/b$1.png" &&
        [ "$(compare -metric AE "$WORK/a$1.png" "$WORK/b$1.png" null: 2>&1)" != "0" ]
}
not_black() { # screen, x, y
    screenshot "$1" "$WORK/c$1.png" && [ "$(pixel_at "$WORK/c$1.png" "$2" "$3")" != "0,0,0" ]
}

wait_for 20 at_least 1 0 20 || fail "display 1 shows no video frames"
wait_for 20 at_least 2 0 20 || fail "display 2 shows no video frames"
wait_for 10 not_black 0 960 540 || fail "screen 0 is black"
wait_for 10 screen_moves 0 || fail "screen 0 does not play"
wait_for 10 screen_moves 1 || fail "screen 1 does not play"

# A full-screen window of another application on the first screen.
full_screen() { # X screen, name
    DISPLAY="$DISPLAY.$1" xmessage -name "$2" "$2" >/dev/null 2>&1 &
    X_PIDS+=($!)
    local id
    id=$(DISPLAY="$DISPLAY.$1" visible_window_named "^$2\$" 10) || fail "no window $2"
    DISPLAY="$DISPLAY.$1" wmctrl -i -r "$id" -b add,fullscreen
    echo "$id"
}
cover0=$(full_screen 0 cover0)
wait_for 10 logged_after 0 "^receiving 1 off" || fail "display 1 still gets frames under a full-screen window"
mark=$(lines)
wait_for 10 at_least 2 "$mark" 30 || fail "display 2 stopped playing when only display 1 was covered"
[ "$(shown_after 1 "$mark")" = 0 ] || fail "display 1 got frames while covered"
logged_after 0 "^decoder paused" && fail "the decoder paused with display 2 still seen"
wait_for 10 screen_moves 1 || fail "screen 1 does not play while screen 0 is covered"

# Covering the second screen as well pauses the decoder.
cover1=$(full_screen 1 cover1)
wait_for 10 logged_after "$mark" "^decoder paused" || fail "the decoder did not pause with both displays covered"
paused_at=$(grep -n "^decoder paused" "$LOG" | tail -1 | cut -d: -f1)
before=$(grep "^decoder paused" "$LOG" | tail -1 | awk '{print $4, $5}')
# Frame positions as microseconds on the endless timeline (4 s passes).
position() { echo $(($1 * 4000000 + $2)); }
# While paused the frame log is silent by design, so nothing in it marks the second that passes.
sleep 1
# A repaint already asked for may still show the decoder's last frame; nothing newer comes.
while read -r _ display loop ts; do
    [ "$(position "$loop" "$ts")" -le "$(position $before)" ] ||
        fail "display $display showed frame $loop $ts while paused after $before"
done < <(tail -n +"$((paused_at + 1))" "$LOG" | grep "^shown ")
last_shown() { grep "^shown $1 " "$LOG" | tail -1 | awk '{print $3, $4}'; }
last1=$(last_shown 1)
last2=$(last_shown 2)

# Uncovering the first screen resumes the decoder there with the frame after the last one it
# published; uncovering the second lets it go on too. Neither repeats or goes back.
first_after() { tail -n +"$(($2 + 1))" "$LOG" | grep "^shown $1 " | head -1 | awk '{print $3, $4}'; }
DISPLAY="$DISPLAY.0" wmctrl -i -r "$cover0" -b remove,fullscreen
wait_for 10 logged_after "$paused_at" "^decoder resumed" || fail "the decoder did not resume"
resumed_at=$(grep -n "^decoder resumed" "$LOG" | tail -1 | cut -d: -f1)
wait_for 10 at_least 1 "$resumed_at" 1 || fail "display 1 did not resume"
first1=$(first_after 1 "$resumed_at")
a=$(position $first1) p=$(position $before)
[ "$a" -gt "$(position $last1)" ] || fail "display 1 repeated or went back: $last1 then $first1"
[ "$a" -ge "$p" ] && [ "$a" -le $((p + 33334)) ] ||
    fail "display 1 resumed at $first1, not right after the decoder's last frame $before"
mark=$(lines)
DISPLAY="$DISPLAY.1" wmctrl -i -c "$cover1"
wait_for 10 logged_after "$mark" "^receiving 2 on" || fail "display 2 was not uncovered"
wait_for 10 at_least 2 "$mark" 1 || fail "display 2 did not resume"
first2=$(first_after 2 "$mark")
[ "$(position $first2)" -gt "$(position $last2)" ] || fail "display 2 repeated or went back: $last2 then $first2"
DISPLAY="$DISPLAY.0" wmctrl -i -c "$cover0"
wait_for 10 screen_moves 0 || fail "screen 0 does not play after the resume"
wait_for 10 screen_moves 1 || fail "screen 1 does not play after the resume"

# A locked session pauses every display; so does running on battery.
for state in lock battery; do
    mark=$(lines)
    host "$state" on
    wait_for 10 logged_after "$mark" "^decoder paused" || fail "$state did not pause the decoder"
    mark=$(lines)
    host "$state" off
    wait_for 10 logged_after "$mark" "^decoder resumed" || fail "the end of $state did not resume"
done

quit_app 5
echo "video visibility: ok"
