# Shared helpers of the end-to-end tests. Source it; it sets up a temporary host root and an X
# session (Xvfb with two screens, openbox, tint2) that are torn down when the test exits.
set -euo pipefail

: "${PLINDO_SOURCE_DIR:?}" "${PLINDO_BINARY_DIR:?}"
HOST="$PLINDO_BINARY_DIR/tools/plindo-host/plindo-host"
APP="$PLINDO_BINARY_DIR/src/app/plindo"
WORK=$(mktemp -d /tmp/plindo-e2e.XXXXXX)
ROOT="$WORK/root"
export PLINDO_HOST_ROOT="$ROOT"
APP_PID=""
X_PIDS=()

cleanup() {
    local status=$?
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        # Every helper's log, the app's last: a failure says why without the folder, which goes.
        local log
        for log in "$WORK"/*.log; do
            [ -f "$log" ] && [ "$log" != "$WORK/app.log" ] || continue
            echo "---- $(basename "$log") ----"; tail -20 "$log"
        done
        [ -f "$WORK/app.log" ] && { echo "---- app log ----"; tail -50 "$WORK/app.log"; }
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# A command that fails outside a check ends the test (set -e); say which, so a failure is never silent.
trap 'echo "FAIL: line $LINENO of $(basename "$0"): $BASH_COMMAND" >&2' ERR

host() { "$HOST" --root "$ROOT" "$@"; }

# Every time limit below is what a quiet machine needs, stretched by SLACK: a test must not fail
# because the machine is busy or the build is sanitized, and a wait that succeeds ends as soon as
# it does, so only a failing test waits longer.
SLACK=${PLINDO_E2E_SLACK:-5}

# Waits until the command succeeds, at most $1 seconds (times SLACK).
wait_for() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds * SLACK))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

# Like wait_for, but prints what the command printed in the try that succeeded. A finder that
# walks the window tree fails when a window goes away meanwhile (as the app's windows come and go),
# so its answer is kept from its first success rather than asked for again, which may fail.
wait_for_output() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds * SLACK)) out
    until out=$("$@" 2>/dev/null); do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
    printf '%s\n' "$out"
}

# The geometry of window $1 into WINDOW X Y WIDTH HEIGHT SCREEN (declared local by the caller);
# fails, leaving them as they were, when the window is gone.
window_geometry() {
    local shell
    shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) && [ -n "$shell" ] || return 1
    eval "$shell"
}

# A display number that no socket (file or abstract) and no lock file claims, drawn from a range
# far above the numbers servers pick for themselves.
unclaimed_display() {
    local n
    for n in $(shuf -i 100-899 -n 50); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] ||
            grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || { echo "$n"; return 0; }
    done
    return 1
}

# Starts Xvfb with the given screens on a display number the server picks itself (so two tests
# started together never share one) and exports DISPLAY. A server can pick a number whose socket a
# server that is still shutting down holds; clients then reach the other server, so a start counts
# only when our own server listens on the display's socket, else it is tried again. (The log's
# "server already running" lines name no display: the server also writes them for the numbers it
# passed over, which is harmless.) The server never resets: at a reset (when its last client
# leaves) it makes again a socket file that another server removed, and on failure stops listening,
# so a display that answered the first client could refuse the next one. A running server whose
# lock file someone removed makes its number look free to every new server, so a start after a
# failed one takes a number of our own choosing.
start_xvfb() {
    local attempt pid n
    display_known() { [ -n "$(tr -d '[:space:]' <"$WORK/display")" ]; }
    owns_display() {
        ss -xlpH | grep -F "@/tmp/.X11-unix/X$(tr -d '[:space:]' <"$WORK/display") " |
            grep -q "pid=$pid,"
    }
    for attempt in 1 2 3 4 5; do
        : >"$WORK/display"
        if [ "$attempt" = 1 ] || ! n=$(unclaimed_display); then
            Xvfb -displayfd 3 "$@" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
        else
            echo "$n" >"$WORK/display"
            Xvfb ":$n" "$@" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        fi
        pid=$!
        X_PIDS+=($pid)
        if wait_for 10 display_known && wait_for 2 owns_display; then
            export DISPLAY=":$(tr -d '[:space:]' <"$WORK/display")"
            wait_for 10 xdpyinfo && kill -0 "$pid" 2>/dev/null && return 0
        fi
        echo "Xvfb start $attempt did not give a usable display; trying again" >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        sleep 0.5
    done
    fail "Xvfb did not start"
}

start_x() {
    start_xvfb -screen 0 1920x1080x24 -screen 1 1280x720x24
    openbox >"$WORK/openbox.log" 2>&1 &
    X_PIDS+=($!)
    tint2 >"$WORK/tint2.log" 2>&1 &
    X_PIDS+=($!)
    # The panel's tray must be up before the app looks for it (an app that finds none keeps its
    # window in the taskbar instead).
    wait_for 10 grep -q 'systray started' "$WORK/tint2.log" || fail "the panel's tray did not start"
}

status_json() { host status; }

app_running() { [ "$(host status | jq -r .appRunning)" = "true" ]; }

start_app() {
    "$APP" "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 app_running || fail "the app did not come up"
}

# Sends the system's quit and expects exit status 0 within $1 seconds (times SLACK: how fast a
# quit is belongs to a benchmark, not to this test).
quit_app() {
    local seconds=$((${1:-3} * SLACK))
    host quit
    local end=$((SECONDS + seconds))
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ $SECONDS -ge $end ] && fail "the app did not exit within $seconds s"
        sleep 0.05
    done
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
}

# A screenshot of X screen $1 (0 or 1) into $2.
screenshot() { import -display "$DISPLAY.$1" -window root "$2"; }

# The colour of pixel ($2, $3) of image file $1 as "r,g,b", each 0-255.
pixel_at() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Whether pixel ($2, $3) of X window $1, as it is on screen now, has the colour $4 ("r,g,b").
window_pixel_is() {
    import -window "$1" "$WORK/window-pixel.png" 2>/dev/null &&
        [ "$(pixel_at "$WORK/window-pixel.png" "$2" "$3")" = "$4" ]
}

window_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
window_unmapped() { ! window_mapped "$1"; } # also when it is gone

# The main window: the app's one managed window of window size (not the tray icon or a canvas).
main_window() {
    local w WINDOW X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --onlyvisible --name '^Plindo$' 2>/dev/null); do
        window_geometry "$w" || continue
        if [ "$WIDTH" -ge 400 ]; then echo "$w"; return 0; fi
    done
    return 1
}

# The app's status item: its icon-sized window embedded in the panel's tray.
tray_icon() {
    local w WINDOW X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --onlyvisible --class '^plindo$' 2>/dev/null); do
        window_geometry "$w" || continue
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; then echo "$w"; return 0; fi
    done
    return 1
}

# The status item's menu while it is open: an unmanaged window of the app, taller than a tooltip.
tray_menu() {
    local w WINDOW X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --onlyvisible --class '^plindo$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        window_geometry "$w" || continue
        if [ "$HEIGHT" -ge 100 ]; then echo "$w"; return 0; fi
    done
    return 1
}

# Whether window $1 is drawn and at rest: a capture that is not one plain fill, the same as a
# second one a moment later (nothing in it animates any more).
window_at_rest() {
    import -window "$1" "$WORK/rest-a.png" 2>/dev/null &&
        [ "$(convert "$WORK/rest-a.png" -colorspace Gray -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ] &&
        sleep 0.2 && import -window "$1" "$WORK/rest-b.png" 2>/dev/null &&
        [ "$(compare -metric AE "$WORK/rest-a.png" "$WORK/rest-b.png" null: 2>&1)" = 0 ]
}

window_changed() { # window, earlier image file
    import -window "$1" "$WORK/window-now.png" 2>/dev/null &&
        [ "$(compare -metric AE "$2" "$WORK/window-now.png" null: 2>&1)" != "0" ]
}

# Presses key $2 in the open menu $1 and waits until the menu redraws. A key pressed before the
# menu holds the keyboard goes nowhere, so it is pressed again.
menu_key() {
    local tries
    for tries in 1 2 3; do
        import -window "$1" "$WORK/menu-before.png" 2>/dev/null
        [ "$tries" = 1 ] || echo "menu_key: pressing $2 again" >&2
        xdotool key "$2"
        wait_for 3 window_changed "$1" "$WORK/menu-before.png" && return 0
    done
    return 1
}

# Opens the status item's menu with a click on its icon and activates the item $1 places from
# the bottom (1 = the last item) with the keyboard.
pick_tray_item() {
    local icon menu n
    icon=$(wait_for_output 5 tray_icon) || fail "no status item in the panel's tray"
    xdotool mousemove --window "$icon" 8 8 click 1
    menu=$(wait_for_output 5 tray_menu) || fail "the status item's menu did not open"
    for n in $(seq "$1"); do
        menu_key "$menu" Up || fail "the status item's menu did not take the keyboard"
    done
    xdotool key Return
    wait_for 5 window_unmapped "$menu" || fail "the status item's menu stayed open"
}

# A moving test card: make_clip OUT WIDTHxHEIGHT SECONDS (H.264, 30 frames a second), made as the
# unit tests make theirs.
make_clip() { "$PLINDO_BINARY_DIR/tests/support/plindo-test-movie" "$@" || fail "could not make $1"; }

DRAG_SOURCE="$PLINDO_BINARY_DIR/tools/plindo-drag-source/plindo-drag-source"

# Drags file $1 the way a file manager offers it and drops it at point ($3, $4) of window $2 with
# real pointer events. The button is released once the command "${@:5}" succeeds with the pointer
# over the target (e.g. a check that the target shows it would take the drop). The source keeps
# running (the target reads the data after the drop) until the test ends.
drag_file_onto() {
    local file=$1 target=$2 x=$3 y=$4 source WINDOW X Y WIDTH HEIGHT SCREEN
    shift 4
    "$DRAG_SOURCE" "$file" >"$WORK/drag.log" 2>&1 &
    X_PIDS+=($!)
    source=$(visible_window_named '^plindo-drag-source$' 10) || fail "the drag source did not come up"
    xdotool windowmove --sync "$source" 0 0
    window_geometry "$target" || fail "the drop target went away"
    local to_x=$((X + x)) to_y=$((Y + y))
    window_geometry "$source" || fail "the drag source went away"
    local from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2)) step
    if [ "$to_x" -lt $((X + WIDTH)) ] && [ "$to_y" -lt $((Y + HEIGHT)) ]; then
        fail "the drag source covers the drop point"
    fi
    xdotool mousemove "$from_x" "$from_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((from_x + (to_x - from_x) * step / 8)) $((from_y + (to_y - from_y) * step / 8))
    done
    # The source's drag may take hold of the pointer only after the moves above (on a busy machine
    # it does), and a drag sees the target only on a motion: keep nudging the pointer by a pixel.
    local nudge=0
    nudged() {
        nudge=$((1 - nudge))
        xdotool mousemove $((to_x + nudge)) "$to_y"
        "$@"
    }
    if ! wait_for 5 nudged "$@"; then
        xdotool mouseup 1
        fail "the drop target did not respond to the drag"
    fi
    xdotool mouseup 1
    wait_for 5 grep -q dropped "$WORK/drag.log" || fail "the drop was not taken: $(cat "$WORK/drag.log")"
}

# The window in $win, as a person sees it: a capture of it in $WORK/win.png (each one also kept
# in $PLINDO_E2E_SHOTS, when set, for looking at them, named after $1), and the pointer moved to or
# clicking at a point given relative to it.
SHOT_COUNT=0
capture() {
    import -window "$win" "$WORK/win.png" 2>/dev/null || return 1
    if [ -n "${PLINDO_E2E_SHOTS:-}" ]; then
        SHOT_COUNT=$((SHOT_COUNT + 1))
        mkdir -p "$PLINDO_E2E_SHOTS"
        cp "$WORK/win.png" "$PLINDO_E2E_SHOTS/$(printf %03d "$SHOT_COUNT")-${1:-capture}.png"
    fi
}
point_at() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    window_geometry "$win" || return 1
    xdotool mousemove $((X + $1)) $((Y + $2))
}
click() { point_at "$1" "$2" && xdotool click 1; }

# Prints the id of the first visible window whose name matches $1, waiting up to $2 seconds
# (20 when not given). xdotool's search fails outright when a window goes away while it walks
# the tree (as the app's windows come and go at launch), so a failed search is tried again.
visible_window_named() {
    local name=$1 end=$((SECONDS + ${2:-20} * SLACK)) id
    while :; do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1) || id=""
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
