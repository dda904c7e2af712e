#!/usr/bin/env bash
# Without an EWMH window manager there is no stacking list to read: the video desktop keeps
# playing on both screens, says so in one log line, and windows coming and going change nothing.
# The lock still pauses it.
source "$(dirname "$0")/lib.sh"

host init
start_xvfb -screen 0 1280x720x24 -screen 1 800x600x24

make_clip "$WORK/clip.mp4" 320x240 2
host defaults write PlindoDesktopImagePath -string "$WORK/clip.mp4"
host defaults write PlindoDesktopSourceKind -string video
convert -size 320x240 xc:'#3060c0' "$WORK/lock.png"
host defaults write PlindoLoginImagePath -string "$WORK/lock.png"
host defaults write PlindoLoginSourceKind -string image
LOG="$WORK/frames.log"
PLINDO_FRAME_LOG="$LOG" start_app --launched-at-login

lines() { wc -l <"$LOG"; }
at_least() { [ "$(tail -n +"$(($2 + 1))" "$LOG" | grep -c "^shown $1 " || true)" -ge "$3" ]; }
wait_for 20 at_least 1 0 10 || fail "display 1 shows no video frames"
wait_for 20 at_least 2 0 10 || fail "display 2 shows no video frames"

# Windows that come and go (some before the app can read them) leave both displays playing.
for i in 1 2 3 4 5; do
    xmessage -geometry 1280x720+0+0 "window $i" >/dev/null 2>&1 &
    pid=$!
    sleep 0.1 # a window that lives a moment, some gone before the app can read them
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
mark=$(lines)
wait_for 10 at_least 1 "$mark" 20 || fail "display 1 stopped playing"
wait_for 10 at_least 2 "$mark" 20 || fail "display 2 stopped playing"
grep -q "^decoder paused" "$LOG" && fail "the decoder paused without anything covering"
[ "$(grep -c "Plindo: the window manager publishes no stacking list" "$WORK/app.log")" = 1 ] ||
    fail "expected one log line about the missing stacking list: $(grep Plindo: "$WORK/app.log")"

mark=$(lines)
host lock on
wait_for 10 grep -q "^decoder paused" "$LOG" || fail "the lock did not pause the decoder"
host lock off
wait_for 10 grep -q "^decoder resumed" "$LOG" || fail "the unlock did not resume the decoder"

quit_app 5
echo "video without a window manager: ok"
