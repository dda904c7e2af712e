#!/usr/bin/env bash
# A screen locker that shows its own screen (light-locker here, a stand-in process under that
# name) hides the lock picture: the window's status line says so, in the log once and on screen.
# Without such a locker the status line is the usual one.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

start_bare_x 1280x800
start_session_bus
start_openbox
make_pair_pictures

# The app with its window shown; a screenshot of the window into $1.
start_with_window() {
    "$APP" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 plindo status || fail "the app did not come up"
    local window
    window=$(visible_window_named '^plindo$' 20) || fail "the window did not show"
    xdotool windowmove --sync "$window" 0 0
    wait_for 10 window_at_rest "$window" || fail "the window was not drawn"
    import -window "$window" "$1"
}

mkdir -p "$WORK/bin"
cp "$(command -v sleep)" "$WORK/bin/light-locker"
run_bg light-locker "$WORK/bin/light-locker" 600
start_with_window "$WORK/with-locker.png"
notice="Your screen locker (light-locker) won't show the lock screen picture."
grep -qF "Plindo: $notice" "$WORK/app.log" || fail "no notice of the locker: $(cat "$WORK/app.log")"
[ "$(grep -cF "$notice" "$WORK/app.log")" = 1 ] || fail "the notice was logged more than once"
# The status line's dot takes the warning colour beside the notice (the window's default size).
warning_dot="255,149,0"
[ "$(pixel_at "$WORK/with-locker.png" 31 463)" = "$warning_dot" ] || fail "the status line shows no warning"
quit_desktop_app

kill "${X_PIDS[-1]}"
start_with_window "$WORK/without-locker.png"
grep -qF "$notice" "$WORK/app.log" && fail "a notice without a locker"
[ "$(pixel_at "$WORK/without-locker.png" 31 463)" != "$warning_dot" ] || fail "a warning without a locker"
quit_desktop_app
[ -n "${PLINDO_E2E_KEEP:-}" ] && cp "$WORK"/with*-locker.png "$PLINDO_E2E_KEEP/"
echo "PASS"
