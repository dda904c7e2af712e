#!/usr/bin/env bash
# The command line drives the running app: apply arms a pair (relative files are the caller's),
# a failed apply says why and changes nothing (a file that is no picture or movie included), status reports the pair and each display, a second
# start only brings the window forward, an app on another host root is another app, and quit hands
# the desktop back before it returns.
source "$(dirname "$0")/lib.sh"

host init
start_x
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"
convert -size 1600x900 xc:'#3060c0' "$WORK/lock.png"
plindo() { (cd "$WORK" && "$APP" "$@"); }

out=$(plindo status 2>&1) && fail "status without an app succeeded: $out"
[ "$out" = "Plindo is not running." ] || fail "status without an app said: $out"

start_app --launched-at-login
visible_window() { xdotool search --onlyvisible --name '^Plindo$' 2>/dev/null | head -1; }
window_exists() { [ -n "$(xdotool search --name '^Plindo$' 2>/dev/null | head -1)" ]; }
window_hidden() { [ -z "$(visible_window)" ]; }
window_shown() { [ -n "$(visible_window)" ]; }
wait_for 20 window_exists || fail "the main window was never created"
wait_for 10 window_hidden || fail "a launch at login left the main window on screen"

out=$(plindo apply --desktop desk.png --lock lock.png) || fail "apply failed: $out"
[ "$out" = "Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper." ] || fail "apply said: $out"
lock_url="file://$WORK/lock.png"
all_show() { [ "$(host status | jq -r --arg u "$1" '[.displays[] | .systemWallpaper == $u] | all')" = "true" ]; }
all_show "$lock_url" || fail "apply returned before every display showed the lock image: $(host status | jq -c .displays)"
covered() { screenshot 0 "$WORK/s0.png" && [ "$(pixel_at "$WORK/s0.png" 960 540)" = "192,48,48" ]; }
wait_for 10 covered || fail "the canvas does not show the desktop image"

status=$(plindo status) || fail "status failed"
echo "$status" | jq -e --arg d "$WORK/desk.png" --arg l "$WORK/lock.png" \
    '.desktop == $d and .lock == $l and .paused == false and (.displays | length) == 2 and
     ([.displays[] | .wallpaper == $l] | all) and ([.displays[] | .display | type == "number"] | all)' \
    >/dev/null || fail "status is not the armed pair: $status"

if out=$(plindo apply --desktop missing.png --lock lock.png 2>&1); then
    fail "an apply of a missing file succeeded: $out"
fi
[ -n "$out" ] || fail "a failed apply printed nothing"
[ "$(plindo status | jq -r .desktop)" = "$WORK/desk.png" ] || fail "a failed apply changed the pair"

# Files are judged by what they hold: a text file named as a picture, a device, a pipe, a folder,
# a cut JPEG and a text file named as a movie each fail with a message that names the file and
# says what is wrong, exit status 1, and nothing saved or set. A path with `..` is saved canonical.
mkdir "$WORK/sub"
out=$(plindo apply --desktop sub/../desk.png --lock lock.png) || fail "a good apply failed: $out"
saved() { host defaults read "$1"; }
[ "$(saved PlindoDesktopImagePath)" = "$WORK/desk.png" ] || fail "the path was not saved canonical: $(saved PlindoDesktopImagePath)"
all_show "$lock_url" || fail "the good pair was not set"

printf 'Shopping: milk, bread.\n' >"$WORK/notes.txt.png"
printf 'Shopping: milk, bread.\n' >"$WORK/notes.mov"
mkfifo "$WORK/pipe.png"
mkdir "$WORK/folder.png"
convert -size 1200x800 plasma:fractal -quality 92 "$WORK/whole.jpg"
head -c $(( $(stat -c %s "$WORK/whole.jpg") / 2 )) "$WORK/whole.jpg" >"$WORK/cut.jpg"

before=$(host defaults read)
check_refused() { # side, file, what the message must say
    local side=$1 file=$2 says=$3 other status=0 out
    if [ "$side" = desktop ]; then other=(--lock lock.png); else other=(--desktop desk.png); fi
    out=$(cd "$WORK" && timeout $((20 * SLACK)) "$APP" apply "--$side" "$file" "${other[@]}" 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "apply --$side $file: exit status $status, said: $out"
    case "$out" in *"$says"*) ;; *) fail "apply --$side $file said: $out" ;; esac
    local named=$file
    [ "${file#/}" = "$file" ] && named="$WORK/$file"
    case "$out" in *"$named"*) ;; *) fail "apply --$side $file did not name the file: $out" ;; esac
    [ "$(host defaults read)" = "$before" ] || fail "apply --$side $file changed the saved pair"
    all_show "$lock_url" || fail "apply --$side $file changed a display: $(host status | jq -c .displays)"
}
for side in desktop lock; do
    check_refused "$side" notes.txt.png "isn't a picture"
    check_refused "$side" /dev/zero "not a regular file"
    check_refused "$side" pipe.png "not a regular file"
    check_refused "$side" folder.png "is a folder"
    check_refused "$side" cut.jpg "isn't a picture"
done
check_refused desktop notes.mov "isn't a movie"

# A second start is no second app: it shows the running one's window and leaves at once.
pid_before=$(host status | jq -r .appPid)
plindo || fail "a second start failed"
wait_for 10 window_shown || fail "a second start did not show the running app's window"
[ "$(host status | jq -r .appPid)" = "$pid_before" ] || fail "a second start took over the host"
plindo --launched-at-login || fail "a second launch at login failed"
all_show "$lock_url" || fail "a second start changed the system wallpaper"

# Another host root is another session.
mkdir "$WORK/other-root"
out=$(PLINDO_HOST_ROOT="$WORK/other-root" plindo status 2>&1) && fail "another root reached this app: $out"

plindo quit || fail "quit failed"
all_show "file://$WORK/desk.png" || fail "quit returned before the desktop image was handed back: $(host status | jq -c .displays)"
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
wait_for 10 app_gone || fail "the app is still running after quit"
exit_status=0
wait "$APP_PID" || exit_status=$?
APP_PID=""
[ "$exit_status" -eq 0 ] || fail "the app exited with status $exit_status"
echo "command line: ok"
